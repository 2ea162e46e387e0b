/*
 * Fills a registry with the library's own 3D classes from one table, each row tying a type id to a
 * placement group and a create function. ClassRegistry3D runs it while building the shared
 * registry. Reading a record later searches these entries twice: to check that the type may stand
 * where it was found, and to make the object its body is read into.
 */
#include "scene3d/graph/appearance.h"
#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/group3d.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/line_style3d.h"
#include "scene3d/graph/material.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/records/class_registry.h"
#include "scene3d/records/image3d.h"
#include "scene3d/solids/line_set.h"
#include "scene3d/solids/mesh.h"
#include "scene3d/solids/outline_solids.h"
#include "scene3d/solids/polyline3d.h"
#include "scene3d/solids/primitives.h"

namespace crv {

// Works on the registry passed in and must not call ClassRegistry3D: that function's static is
// still being initialised when it calls this one, and entering it again is undefined.
void RegisterBuiltinClasses3D(Class3DRegistry& registry) {
  // Type ids must differ between rows, since a lookup stops at the first match. Every group from
  // Camera to Image has at least one row; a group left without any would accept every type.
  const struct {
    uint32_t typeId;
    Class3DGroup group;
    CreateFunction3D create;
  } classes[] = {
      {kCameraTypeId, Class3DGroup::Camera, CreateObject3D<CCamera3D>},
      {kConeSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CConeSolid>},
      {kConeShapeTypeId, Class3DGroup::Node, CreateObject3D<CConeShape3D>},
      {kCylinderSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CCylinderSolid>},
      {kCylinderShapeTypeId, Class3DGroup::Node, CreateObject3D<CCylinderShape3D>},
      {kSphereSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CSphereSolid>},
      {kSphereShapeTypeId, Class3DGroup::Node, CreateObject3D<CSphereShape3D>},
      {kMeshTypeId, Class3DGroup::Geometry, CreateObject3D<CMesh3D>},
      {kLineSetTypeId, Class3DGroup::Geometry, CreateObject3D<CLineSet3D>},
      {kLineSetShapeTypeId, Class3DGroup::Node, CreateObject3D<CLineSetShape3D>},
      {kGroup3DTypeId, Class3DGroup::Node, CreateObject3D<CGroup3D>},
      {kCubeSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CCubeSolid>},
      {kPolyline3DTypeId, Class3DGroup::Geometry, CreateObject3D<CPolyline3D>},
      {kCubeShapeTypeId, Class3DGroup::Node, CreateObject3D<CCubeShape3D>},
      {kPyramidSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CPyramidSolid>},
      {kPyramidShapeTypeId, Class3DGroup::Node, CreateObject3D<CPyramidShape3D>},
      {kShape3DTypeId, Class3DGroup::Node, CreateObject3D<CShape3D>},
      {kDirectionalLightTypeId, Class3DGroup::Light, CreateObject3D<CDirectionalLight3D>},
      {kAttenuatedLightTypeId, Class3DGroup::Light, CreateObject3D<CAttenuatedLight3D>},
      {kPointLightTypeId, Class3DGroup::Light, CreateObject3D<CPointLight3D>},
      {kSpotLightTypeId, Class3DGroup::Light, CreateObject3D<CSpotLight3D>},
      {kBaseAppearanceTypeId, Class3DGroup::Appearance, CreateObject3D<CBaseAppearance3D>},
      {kMaterialTypeId, Class3DGroup::Appearance, CreateObject3D<CMaterial3D>},
      {kEmptyAppearanceTypeId, Class3DGroup::Appearance, CreateObject3D<CEmptyAppearance3D>},
      {kImage3DTypeId, Class3DGroup::Image, CreateObject3D<CImage3D>},
      {kLineStyle3DTypeId, Class3DGroup::LineStyle, CreateObject3D<CLineStyle3D>},
      {kExtrudedSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CExtrudedSolid>},
      {kExtrudedShapeTypeId, Class3DGroup::Node, CreateObject3D<CExtrudedShape3D>},
      {kRevolvedSolidTypeId, Class3DGroup::Geometry, CreateObject3D<CRevolvedSolid>},
      {kRevolvedShapeTypeId, Class3DGroup::Node, CreateObject3D<CRevolvedShape3D>},
  };
  // Rows go in from top to bottom, so in an empty registry the first gets index 1 and the
  // thirtieth, the last, gets 59.
  for (const auto& [typeId, group, create] : classes)
    registry.RegisterClass3D(typeId, group, create);
}

}  // namespace crv
