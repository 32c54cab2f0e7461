/*
 * Reuses a container's children as list rows: HideAll clears the list, then ShowAt reactivates the
 * child at a position or spawns one from the template.
 */
#include "economy/pooled_rows.h"

#include "platform/engine/runtime.h"

PooledRows::PooledRows(engine::Object* container, const engine::TemplateRef& rowTemplate,
                       const char* list)
    : container_(container), rowTemplate_(rowTemplate), list_(list) {
  // Only logged: the list stays usable, and ShowAt then returns nullptr.
  if (!container_) engine::Log::Error(std::string(list_) + " has no container for its rows");
  if (!rowTemplate_) engine::Log::Error(std::string(list_) + " has no row template");
}

void PooledRows::HideAll() {
  if (!container_) return;
  for (size_t i = 0; i < container_->ChildCount(); ++i)
    container_->Child(i)->SetActive(false);
}

engine::Object* PooledRows::ShowAt(size_t position) {
  // Silent here because the constructor has already logged what is missing.
  if (!Ready()) return nullptr;
  engine::Object* row = nullptr;
  if (position < container_->ChildCount()) {
    row = container_->Child(position);
  } else {
    row = container_->Rt().Spawn(*rowTemplate_.blueprint, container_);
    if (!row) return nullptr;  // the runtime has logged why
  }
  row->SetActive(true);
  return row;
}
