#pragma once
// Draw order of the town's buildings. For every building box, thin plates are swept from
// its four side faces along the camera's view direction (far faces) and against it (near
// faces); what they hit lies behind or in front. Each building's order is 1 + the largest
// order of the buildings behind it, so a higher order is drawn in front. Every `Sort`
// builds its graph afresh. Main thread only.
//
// The "behind" relation may hold cycles (two buildings each behind the other, a building
// behind itself): a visit never enters a building whose own visit is under way, and that
// building counts with its order as it stands. Visits are iterative, so a long chain costs
// no stack.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/containers/script_containers.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace fv::platform {
class Camera;
}

namespace fv::CorvinaGame {

class BuildingOrder {
 public:
  explicit BuildingOrder(int id) : uid(id) {}
  // Adds unless a building of that id is there already.
  void AddRearBuilding(BuildingOrder* building);
  // Computes `order` from the rear buildings, visiting those not visited yet first.
  void Visite();

  int uid;
  int order = 1;
  std::vector<BuildingOrder*> rearBuildings;  // in the order they were added, each id once
  bool visited = false;
  bool visiting = false;  // a visit is under way (cycles end here)
};

class BuildingOrderSorter {
 public:
  int Compare(const BuildingOrder& x, const BuildingOrder& y) const {
    return x.order < y.order ? -1 : (x.order == y.order ? 0 : 1);
  }
};

class BuildingSorter {
 public:
  void AddSingleBuilding(int uid) { GetOrAddBuilding(uid); }
  BuildingOrder* GetOrAddBuilding(int uid);
  void AddBuildingBackFront(int rearBuildingUid, int frontBuildingUid);
  // Visits every node in insertion order, then all nodes ascending by order; equal orders
  // keep insertion order.
  std::vector<BuildingOrder*> GetSortedBuildings();
  std::size_t size() const { return m_Nodes.size(); }

 private:
  std::vector<std::unique_ptr<BuildingOrder>> m_Nodes;  // insertion order
  std::unordered_map<int, BuildingOrder*> m_ById;
};

// Script-facing list of colliders (held weakly).
class ColliderList : public SysObject, public std::enable_shared_from_this<ColliderList> {
 public:
  void Add(platform::Collider* c) { items.emplace_back(c); }
  int Count() const { return static_cast<int>(items.size()); }
  // 0-based; std::out_of_range outside.
  platform::Collider* GetItem(int i) const;
  void Clear() { items.clear(); }
  std::vector<platform::Ref<platform::Collider>> items;
};

// Script-facing map from collider to building id, keyed by the collider's instance id (never
// reused), in insertion order.
class ColliderIntDictionary : public SysObject, public std::enable_shared_from_this<ColliderIntDictionary> {
 public:
  // Inserts or replaces; a nil collider is refused (std::invalid_argument).
  void SetValue(platform::Collider* c, int id);
  bool HasHey(const platform::Collider* c) const { return Find(c) != nullptr; }
  // Missing: -1, as the scripts' other integer maps.
  int GetValue(const platform::Collider* c) const;
  const int* Find(const platform::Collider* c) const;
  int Count() const { return static_cast<int>(m_Index.size()); }
  void Clear() {
    m_Index.clear();
    m_Entries.clear();
  }

 private:
  std::unordered_map<platform::InstanceId, std::size_t> m_Index;
  std::vector<std::pair<platform::Ref<platform::Collider>, int>> m_Entries;
};

class BuildingSort : public platform::Component {
 public:
  static constexpr float kSweepDistance = 5.0f;

  static std::shared_ptr<ColliderIntDictionary> GetColliderDictionaty();
  static std::shared_ptr<ColliderList> GetColliderList();

  // Throws std::invalid_argument for a nil camera, a collider of the list missing from the
  // map or not a box. `sortedUids` and `sortedOrders` get new lists, ascending by order.
  void Sort(platform::Camera* cam, const ColliderList& buildingColliders, const ColliderIntDictionary& allMapBuildings,
            std::shared_ptr<IntList>& sortedUids, std::shared_ptr<IntList>& sortedOrders);
  // The same into plain vectors (reused; the bench's path).
  void Sort(const platform::Vector3& viewDirection, const ColliderList& buildingColliders,
            const ColliderIntDictionary& allMapBuildings, std::vector<int>& sortedUids, std::vector<int>& sortedOrders);

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BuildingSort>(); }

  float distance = 0.0f;  // kept for content; nothing reads it
};

}  // namespace fv::CorvinaGame
