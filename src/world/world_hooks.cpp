/*
 * Connects the voxel engine's events to the game's data: each slot gets a lambda that captures
 * nothing and looks up the data manager, the world or the UI when it is called. Around the
 * catalogue load the slots work as a sequence, with the stock loaded first, each registered item
 * seeded and the stock stored at the end.
 */
#include "world/world_hooks.h"

#include <string>

#include "ads/ads_manager.h"
#include "economy/data_manager.h"
#include "economy/item_catalogue.h"
#include "frame/ilog.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/voxel_world.h"
#include "platform/voxel/world_ui.h"

namespace {

void RefreshItemBar() {
  if (voxel::WorldUi* ui = voxel::WorldUi::Current()) ui->LoadInventory();
}

}  // namespace

void InstallWorldHooks(voxel::WorldHooks& h) {
  h.modelBuild = [](ItemDefinition&) {
    DataManager::Instance()->ReportProgress(kProgressModelBuilt);
  };
  h.voxelRemoved = [](const voxel::RemovedVoxel& removed) {
    // Without a current world the removal is still reported, with an empty type name.
    const voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
    const std::string type = world ? world->catalogue().Get(removed.voxel.type).name : "";
    DataManager::Instance()->ReportProgress(kProgressVoxelRemoved, type);
  };
  h.unitConsuming = [](const voxel::InventoryItem& entry) {
    ILog::LogDebug("Sub Item 1");
    // An entry without an item returns false before the stock is touched.
    return entry.item && DataManager::Instance()->TakeStock(entry.item->GetTitleOrName());
  };
  h.unitConsumed = [](const voxel::InventoryItem&, bool stockChanged) {
    if (stockChanged) RefreshItemBar();
  };
  // The consumed item's own count goes down by the amount, never below zero.
  h.namedConsumption = [](ItemDefinition& item, float amount) {
    ILog::LogDebug("Sub Item");
    // The cast drops the fraction: an amount of 2.9 consumes 2, and 0.5 consumes none.
    DataManager::Instance()->ConsumeStock(item.GetTitleOrName(), static_cast<int32_t>(amount));
  };
  h.catalogueLoading = [] { DataManager::Instance()->LoadStock(); };
  h.itemFolder = [](std::string_view folder, const voxel::VoxelCatalogue& voxels) {
    std::string error;
    voxel::ItemList items =
        LoadItemFolder(engine::Runtime::Current()->GetContent(), folder, &voxels, &error);
    // An error is logged but does not discard the list: whatever the loader returned still goes to
    // the engine.
    if (!error.empty()) engine::Log::Error(error);
    return items;
  };
  h.itemRegistered = [](ItemDefinition& item, voxel::PlayerItems& items) {
    DataManager::Instance()->SeedItem(item, items);
  };
  h.catalogueLoaded = [] { DataManager::Instance()->StoreStock(); };
  h.saveLoading = [](bool firstLoad, std::string_view saveFileName) {
    ILog::LogDebug(std::string("FirstLoad :") + (firstLoad ? "True" : "False") +
                   " | Save File Name: " + std::string(saveFileName));
  };
  h.worldReady = [] {
    RefreshItemBar();
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->CheckShowDailyReward();
  };
}
