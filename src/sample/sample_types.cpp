/*
 * Enters the sample's component types in the engine's registry, giving each a string name and
 * listing the fields and methods that can be reached by name. Each Add starts a chain that
 * describes one type. Members left out of a chain are runtime state or wiring that code sets
 * itself.
 */
#include "sample/sample_types.h"

#include "platform/engine/registry.h"
#include "platform/voxel/placeholder.h"
#include "sample/debug_position.h"
#include "sample/demo.h"
#include "sample/grenade_exploder.h"
#include "sample/model_renderer.h"
#include "sample/primitive_shape.h"
#include "sample/voxel_placeholder.h"

void RegisterSampleTypes() {
  using namespace sample;
  engine::Registry& r = engine::Registry::Get();
  r.Add<PrimitiveShape>("PrimitiveShape")
      .Field("kind", &PrimitiveShape::kind)
      .Field("colour", &PrimitiveShape::colour);
  // sharedMaterial is left out: the registered name in material says which shared one the renderer
  // starts with.
  r.Add<ModelRenderer>("ModelRenderer")
      .Field("material", &ModelRenderer::material)
      .Field("shown", &ModelRenderer::shown)
      .Field("centre", &ModelRenderer::centre)
      .Field("size", &ModelRenderer::size);
  r.Add<ModelMesh>("ModelMesh").Field("mesh", &ModelMesh::mesh);
  r.Add<Demo>("Demo")
      .Field("numberOfFoes", &Demo::numberOfFoes)
      .Method("InitializeGame", &Demo::InitializeGame);
  r.Add<FoeController>("FoeController");
  r.Add<GrenadeExploder>("GrenadeExploder")
      .Field("damageRadius", &GrenadeExploder::damageRadius)
      .Field("damage", &GrenadeExploder::damage)
      .Field("explosionSound", &GrenadeExploder::explosionSound)
      .Field("hasExploded", &GrenadeExploder::hasExploded);
  // "Recover" and "CancelDynamic" are also the strings that VoxelPlaceholder passes to CallLater,
  // so a rename has to be made in both places.
  r.Add<VoxelPlaceholder>("VoxelPlaceholder")
      .Base<voxel::Placeholder>()
      .Field("damageIndicator", &VoxelPlaceholder::damageIndicator)
      .Field("modelMeshFilter", &VoxelPlaceholder::modelMeshFilter)
      .Field("modelMeshRenderers", &VoxelPlaceholder::modelMeshRenderers)
      .Method("Recover", &VoxelPlaceholder::Recover)
      .Method("CancelDynamic", &VoxelPlaceholder::CancelDynamic);
  r.Add<DebugPosition>("DebugPosition").Field("chunkRefresh", &DebugPosition::chunkRefresh);
}
