/*
 * Binds the world engine's component types to the registry, pairing a string name with each listed
 * member so that content can refer to it, as a template does with "VoxelModel" and "cells". A
 * single function does it all, starting with the UI types. Where a field's range matters to the
 * terrain or to the place of the start area, limits go with the binding.
 */
#include "platform/voxel/voxel_types.h"

#include "platform/engine/registry.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/nav_agent.h"
#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/placeholder.h"
#include "platform/voxel/rigid_body.h"
#include "platform/voxel/voxel_model.h"
#include "platform/voxel/voxel_world.h"

namespace voxel {

namespace {

// Places within half the world's range, so that the start area, the view around it and what the
// player saves there lie well inside it (a save with chunks past its edge is refused); ground
// heights the terrain can hold.
constexpr engine::FieldLimits kInWorld{-kWorldLimit / 2, kWorldLimit / 2};
// Symmetric about zero and shared by flatHeight and levelTop, the heights MakeTerrain hands to the
// flat and the hills generator.
constexpr engine::FieldLimits kGroundHeight{-kMaxGroundHeight, kMaxGroundHeight};

}  // namespace

void RegisterVoxelTypes() {
  engine::RegisterUiTypes();  // the default UI refers to labels
  engine::Registry& r = engine::Registry::Get();
  // Only five fields carry limits here. Others are brought into range where VoxelWorld uses them:
  // StartStreaming cuts viewDistance to 0..32 and startRadius to 0..viewDistance, OnFrame raises a
  // stream budget below 0.1 ms to 0.1, and MakeTerrain makes hills for an unknown terrain name.
  r.Add<VoxelWorld>("VoxelWorld")
      .Field("seed", &VoxelWorld::seed)
      .Field("worldName", &VoxelWorld::worldName)
      .Field("buildMode", &VoxelWorld::buildMode)
      .Field("viewDistance", &VoxelWorld::viewDistance)
      .Field("startRadius", &VoxelWorld::startRadius)
      .Field("voxelFolder", &VoxelWorld::voxelFolder)
      .Field("terrain", &VoxelWorld::terrain)
      .Field("flatHeight", &VoxelWorld::flatHeight, kGroundHeight)
      .Field("levelTop", &VoxelWorld::levelTop, kGroundHeight)
      .Field("levelFrom", &VoxelWorld::levelFrom, kInWorld)
      .Field("levelTo", &VoxelWorld::levelTo, kInWorld)
      .Field("levelBlend", &VoxelWorld::levelBlend)
      .Field("frameBudgetMs", &VoxelWorld::frameBudgetMs)
      .Field("startupBudgetMs", &VoxelWorld::startupBudgetMs)
      .Field("placeholderTemplate", &VoxelWorld::placeholderTemplate)
      .Field("spawn", &VoxelWorld::spawn, kInWorld)
      .Field("loadSaveAtStart", &VoxelWorld::loadSaveAtStart)
      .Field("reach", &VoxelWorld::reach)
      .Field("damageDuration", &VoxelWorld::damageDuration)
      .Field("looseDuration", &VoxelWorld::looseDuration)
      .Field("gravity", &VoxelWorld::gravity)
      .Field("throwSpeed", &VoxelWorld::throwSpeed)
      .Field("startingQuantity", &VoxelWorld::startingQuantity)
      .Field("timeOfDay", &VoxelWorld::timeOfDay)
      .Field("splashSound", &VoxelWorld::splashSound)
      .Field("previewSound", &VoxelWorld::previewSound)
      .Field("refusedSound", &VoxelWorld::refusedSound);
  // Has no fields to fill: OnChunkAdded creates the component in code and sets its position there.
  r.Add<ChunkObject>("ChunkObject");
  r.Add<WorldUi>("WorldUi").Field("objLoadingAds", &WorldUi::objLoadingAds);
  // Names WorldUi as its base instead of listing objLoadingAds a second time.
  r.Add<DefaultWorldUi>("DefaultWorldUi")
      .Base<WorldUi>()
      .Field("objConsole", &DefaultWorldUi::objConsole)
      .Field("txtConsole", &DefaultWorldUi::txtConsole)
      .Field("txtStatus", &DefaultWorldUi::txtStatus)
      .Field("objInitPanel", &DefaultWorldUi::objInitPanel)
      .Field("txtFrameCounter", &DefaultWorldUi::txtFrameCounter)
      .Field("txtItem", &DefaultWorldUi::txtItem)
      .Field("statusSeconds", &DefaultWorldUi::statusSeconds)
      .Field("consoleLines", &DefaultWorldUi::consoleLines)
      .Method("ToggleConsole", &DefaultWorldUi::ToggleConsole);
  // The dynamic flag, which decides whether a placeholder's object is destroyed after its voxel is
  // removed, is not bound here.
  r.Add<Placeholder>("Placeholder")
      .Field("resistancePointsLeft", &Placeholder::resistancePointsLeft)
      .Field("modelTemplate", &Placeholder::modelTemplate)
      .Method("Recover", &Placeholder::Recover)
      .Method("CancelDynamic", &Placeholder::CancelDynamic);
  // The strength of gravity is not a body's own: VoxelWorld passes its gravity field to the
  // physics step each frame.
  r.Add<RigidBody>("RigidBody")
      .Field("shape", &RigidBody::shape)
      .Field("size", &RigidBody::size)
      .Field("radius", &RigidBody::radius)
      .Field("mass", &RigidBody::mass)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("bounciness", &RigidBody::bounciness)
      .Field("friction", &RigidBody::friction)
      .Field("velocity", &RigidBody::velocity);
  r.Add<NavAgent>("NavAgent")
      .Field("speed", &NavAgent::speed)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Field("baseOffset", &NavAgent::baseOffset)
      .Field("height", &NavAgent::height)
      .Field("maxClimb", &NavAgent::maxClimb)
      .Field("maxDrop", &NavAgent::maxDrop)
      .Field("maxPathNodes", &NavAgent::maxPathNodes);
  // The cells are bound as one JSON value, so offsets, type names and tints are not checked here;
  // LoadModel checks them against the catalogue.
  r.Add<VoxelModel>("VoxelModel").Field("cells", &VoxelModel::cells);
}

}  // namespace voxel
