/*
 * Exposes the sorting containers, the sorter and the see-through manager to Lua, and registers
 * this area together with outfits and movers. `RegisterCharactersAndBuildings` is the entry point;
 * it hands `BindBuildings` over as a callback under a name, and the binding needs a Lua
 * environment to run. Several script names lead to one C++ method, so a change to that method
 * reaches all its aliases.
 */
#include <memory>
#include <stdexcept>

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "world/buildings/building_sort.h"
#include "world/buildings/building_transparent_manager.h"
#include "world/buildings/buildings.h"
#include "world/movers/movers.h"
#include "world/outfit/outfit.h"

namespace fv::CorvinaGame {

using platform::Collider;
using platform::LuaClass;

void BindBuildings(platform::LuaEnv& env) {
  LuaClass<ColliderList>(env, "CorvinaGame.ColliderList")
      .Constructor([] { return std::make_shared<ColliderList>(); })
      .Method("Add", &ColliderList::Add)
      .Method("AddItem", &ColliderList::Add)
      .Method("GetItem", &ColliderList::GetItem)
      .Method("GetItemCount", &ColliderList::Count)
      .Method("Clear", &ColliderList::Clear)
      .Property("Count", &ColliderList::Count);
  using D = ColliderIntDictionary;
  // `Add` is bound to `SetValue`, so adding a collider twice replaces its id and raises no error.
  // `ContainsKey` and `HasHey` give the same answer.
  LuaClass<D>(env, "CorvinaGame.ColliderIntDictionary")
      .Constructor([] { return std::make_shared<D>(); })
      .Method("Add", &D::SetValue)
      .Method("SetValue", &D::SetValue)
      .Method("GetValue", [](const D& d, Collider* c) { return d.GetValue(c); })
      .Method("HasHey", [](const D& d, Collider* c) { return d.HasHey(c); })
      .Method("ContainsKey", [](const D& d, Collider* c) { return d.HasHey(c); })
      .Method("GetCount", &D::Count)
      .Method("Clear", &D::Clear)
      .Property("Count", &D::Count);
  // `Sort` has two overloads in C++; the lambda picks the camera one. Its two list arguments are
  // references to shared pointers because `Sort` puts new lists into them.
  LuaClass<BuildingSort>(env, "CorvinaGame.BuildingSort")
      .Base<platform::Component>()
      .Function("GetColliderDictionaty", &BuildingSort::GetColliderDictionaty)
      .Function("GetColliderList", &BuildingSort::GetColliderList)
      .Method("Sort", [](BuildingSort& s, platform::Camera* cam, const ColliderList& list, const D& map,
                         std::shared_ptr<IntList>& uids, std::shared_ptr<IntList>& orders) {
        s.Sort(cam, list, map, uids, orders);
      })
      .Field("distance", &BuildingSort::distance);
  using M = BuildingTransparentManager;
  // `Instance` is looked up on every read, so scripts do not get a pointer stored at binding time.
  LuaClass<M>(env, "CorvinaGame.BuildingTransparentManager")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Method("SetHitCollider", &M::SetHitCollider)
      .Method("SetDetectEnabled", &M::SetDetectEnabled);
}

void RegisterCharactersAndBuildings() {
  RegisterOutfits();
  RegisterMovers();
  platform::ComponentFactory::Register<BuildingSort>("BuildingSort");
  platform::LuaBindings::Add("world.buildings", &BindBuildings);
}

}  // namespace fv::CorvinaGame
