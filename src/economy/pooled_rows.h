// The pooled row lists of the popups and the item bar: every row is hidden, then the row at
// child position i is shown again (or, when the container has no child there yet, a new one
// is appended from the row template), and rows are never destroyed.
//
// NOTE: the position is the item's own position in its list, not its place among the rows
// shown, so a container can hold more rows than it shows; the lists depend on that reuse.
#pragma once

#include <cstddef>
#include <string>

#include "platform/engine/field_codec.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

class PooledRows {
 public:
  // `container` and `rowTemplate` may be empty: the list then shows nothing (logged).
  PooledRows(engine::Object* container, const engine::TemplateRef& rowTemplate, const char* list);

  bool Ready() const { return container_ && rowTemplate_; }
  // Hides every row of the container.
  void HideAll();
  // The row's object at child position `position`, shown; nullptr (logged) when it cannot be
  // made.
  engine::Object* ShowAt(size_t position);
  // As ShowAt, and the row's component of type Row; nullptr (logged) when it has none.
  template <class Row>
  Row* Show(size_t position) {
    engine::Object* row = ShowAt(position);
    if (!row) return nullptr;
    Row* handle = row->Get<Row>();
    if (!handle) engine::Log::Error(std::string(list_) + ": a row lacks its row component");
    return handle;
  }

 private:
  engine::Object* container_;
  const engine::TemplateRef& rowTemplate_;
  const char* list_;  // named in messages
};
