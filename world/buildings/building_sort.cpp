/*
 * Works out a back-to-front drawing order for buildings from physics sweeps. `Sort` casts thin
 * boxes from the sides of each building to find neighbours behind and in front, and records each
 * pair as an edge from the front node to the rear one. `BuildingSorter` then gives each node a
 * depth one above the deepest node behind it and sorts by the result. All pairs must be added
 * before sorting, since a visited node is not computed again. Collider lookups go through a
 * dictionary keyed by instance ID.
 */
#include "world/buildings/building_sort.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/console.h"
#include "platform/core/layer_mask.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace fv::CorvinaGame {

using platform::Collider;
using platform::Vector3;

void BuildingOrder::AddRearBuilding(BuildingOrder* building) {
  // The same pair is often found twice, once from each building, so repeats are dropped by uid.
  for (const BuildingOrder* b : rearBuildings) {
    if (b->uid == building->uid) return;
  }
  rearBuildings.push_back(building);
}

void BuildingOrder::Visite() {
  // A node with nothing behind it gets order 1. If B has A behind it, B gets 2, and C with both A
  // and B behind it gets 3.
  if (visited || visiting) return;
  // Depth first with an explicit stack: (node, next rear building to look at).
  std::vector<std::pair<BuildingOrder*, std::size_t>> stack;
  stack.emplace_back(this, 0);
  visiting = true;
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next < node->rearBuildings.size()) {
      // `next` is advanced before the push, because `emplace_back` may reallocate the stack and
      // leave `node` and `next` dangling. Neither is used after it in this pass.
      BuildingOrder* rear = node->rearBuildings[next++];
      // A node still in progress is not pushed again, so buildings that overlap in a cycle cannot
      // loop forever. Its order counts below with whatever value it has at that moment.
      if (!rear->visited && !rear->visiting) {
        rear->visiting = true;
        stack.emplace_back(rear, 0);
      }
      continue;
    }
    int best = 0;
    for (const BuildingOrder* rear : node->rearBuildings) best = std::max(best, rear->order);
    node->order = best + 1;
    node->visited = true;
    node->visiting = false;
    stack.pop_back();
  }
}

BuildingOrder* BuildingSorter::GetOrAddBuilding(int uid) {
  auto it = m_ById.find(uid);
  if (it != m_ById.end()) return it->second;
  // Nodes are held by pointer, so the raw addresses in `m_ById` and `rearBuildings` stay valid
  // while the list grows.
  m_Nodes.push_back(std::make_unique<BuildingOrder>(uid));
  BuildingOrder* node = m_Nodes.back().get();
  m_ById.emplace(uid, node);
  return node;
}

void BuildingSorter::AddBuildingBackFront(int rearBuildingUid, int frontBuildingUid) {
  BuildingOrder* rear = GetOrAddBuilding(rearBuildingUid);
  GetOrAddBuilding(frontBuildingUid)->AddRearBuilding(rear);
}

std::vector<BuildingOrder*> BuildingSorter::GetSortedBuildings() {
  std::vector<BuildingOrder*> out;
  out.reserve(m_Nodes.size());
  for (auto& node : m_Nodes) {
    if (!node->visited) node->Visite();
    out.push_back(node.get());
  }
  const BuildingOrderSorter sorter;
  // The stable sort keeps nodes that compare equal in the order they were first added, so the same
  // input gives the same result.
  std::stable_sort(out.begin(), out.end(),
                   [&sorter](const BuildingOrder* a, const BuildingOrder* b) { return sorter.Compare(*a, *b) < 0; });
  return out;
}

Collider* ColliderList::GetItem(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= items.size()) {
    // The size is made signed before subtracting, so an empty list reports 0..-1 instead of a huge
    // wrapped number.
    throw std::out_of_range("ColliderList index " + std::to_string(i) + " is out of range 0.." +
                            std::to_string(static_cast<long long>(items.size()) - 1));
  }
  return items[static_cast<std::size_t>(i)].Get();
}

void ColliderIntDictionary::SetValue(Collider* c, int id) {
  if (!c) throw std::invalid_argument("ColliderIntDictionary.SetValue: the collider is nil");
  // The index offered is the current size, the slot the new entry is about to fill: the third
  // collider gets 2. A known collider keeps its slot and only its id changes.
  auto [it, added] = m_Index.try_emplace(c->GetInstanceID(), m_Entries.size());
  if (added) {
    m_Entries.emplace_back(c, id);
  } else {
    m_Entries[it->second].second = id;
  }
}

const int* ColliderIntDictionary::Find(const Collider* c) const {
  if (!c) return nullptr;
  auto it = m_Index.find(c->GetInstanceID());
  // The result points into `m_Entries`, so it should not be held across a `SetValue`, which may
  // move the entries.
  return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
}

int ColliderIntDictionary::GetValue(const Collider* c) const {
  const int* v = Find(c);
  // A stored id of -1 looks the same as a missing collider here; `Find` tells the two apart.
  return v ? *v : -1;
}

std::shared_ptr<ColliderIntDictionary> BuildingSort::GetColliderDictionaty() {
  return std::make_shared<ColliderIntDictionary>();
}

std::shared_ptr<ColliderList> BuildingSort::GetColliderList() { return std::make_shared<ColliderList>(); }

namespace {

// Adds the colliders a sweep hit to `set`, each once.
void Sweep(const Vector3& center, const Vector3& half, const Vector3& direction, int mask,
           std::vector<Collider*>& set) {
  const std::vector<platform::RaycastHit> hits = platform::Physics::BoxCastAll(
      center, half, direction, platform::Quaternion::identity(), BuildingSort::kSweepDistance, mask);
  for (const platform::RaycastHit& hit : hits) {
    Collider* c = hit.collider();
    // `set` is appended to and not cleared, which lets two sweeps share one list without
    // duplicates.
    if (c && std::find(set.begin(), set.end(), c) == set.end()) set.push_back(c);
  }
}

}  // namespace

void BuildingSort::Sort(const Vector3& d, const ColliderList& buildingColliders,
                        const ColliderIntDictionary& allMapBuildings, std::vector<int>& sortedUids,
                        std::vector<int>& sortedOrders) {
  const int mask = platform::LayerMask::GetMask({"build", "Default"});
  BuildingSorter sorter;
  std::vector<Collider*> front;
  std::vector<Collider*> rear;
  for (std::size_t i = 0; i < buildingColliders.items.size(); ++i) {
    Collider* c = buildingColliders.items[i].Get();
    // `Find` gives null for a null collider too, so past this check `c` can be used freely.
    const int* id = allMapBuildings.Find(c);
    if (!id) {
      throw std::invalid_argument("BuildingSort.Sort: collider " + std::to_string(i) +
                                  (c ? " (" + c->sceneObject().name() + ")" : std::string(" (nil)")) +
                                  " is not in the map of buildings");
    }
    auto* box = dynamic_cast<platform::BoxCollider*>(c);
    if (!box) {
      throw std::invalid_argument("BuildingSort.Sort: collider " + std::to_string(i) + " (" +
                                  c->sceneObject().name() + ") is not a box collider");
    }
    // Added even without neighbours, so a building that stands alone still appears in the result.
    sorter.AddSingleBuilding(*id);
    const Vector3 k = c->bounds().center;
    // The authored size, not scaled by the object.
    const Vector3 h = box->size() * 0.5f;
    front.clear();
    rear.clear();
    // Each box is flat, starts 0.01 outside one face, and is shrunk to 95% so that neighbours
    // merely flush with an edge are not hit. For a 4 by 2 by 6 box at the origin, the first sits
    // at x = -2.01 with half extents 0, 0.95 and 2.85. Sweeps along `d` find what is behind, those
    // along `-d` what is in front. The chosen faces suit a `d` heading towards -x and +z;
    // otherwise a sweep would start back through the building.
    Sweep({k.x - h.x - 0.01f, k.y, k.z}, {0.0f, 0.95f * h.y, 0.95f * h.z}, d, mask, rear);
    Sweep({k.x, k.y, k.z + h.z + 0.01f}, {0.95f * h.x, 0.95f * h.y, 0.0f}, d, mask, rear);
    Sweep({k.x, k.y, k.z - h.z - 0.01f}, {0.95f * h.x, 0.95f * h.y, 0.0f}, -d, mask, front);
    Sweep({k.x + h.x + 0.01f, k.y, k.z}, {0.0f, 0.95f * h.y, 0.95f * h.z}, -d, mask, front);
    for (Collider* hit : front) {
      // A hit building needs to be in the map but not in `buildingColliders`, so the result can
      // hold more uids than the list passed in. Unmapped colliders on these layers are only
      // logged.
      if (const int* other = allMapBuildings.Find(hit)) {
        sorter.AddBuildingBackFront(*id, *other);
      } else {
        platform::Console::Warning("Hit collider is not found");
      }
    }
    for (Collider* hit : rear) {
      if (const int* other = allMapBuildings.Find(hit)) {
        sorter.AddBuildingBackFront(*other, *id);
      } else {
        platform::Console::Warning("Hit collider is not found");
      }
    }
  }
  // The outputs are cleared only now, so an exception above leaves the caller's lists as they
  // were. Entry i of one list belongs to entry i of the other.
  sortedUids.clear();
  sortedOrders.clear();
  for (const BuildingOrder* b : sorter.GetSortedBuildings()) {
    sortedUids.push_back(b->uid);
    sortedOrders.push_back(b->order);
  }
}

void BuildingSort::Sort(platform::Camera* cam, const ColliderList& buildingColliders,
                        const ColliderIntDictionary& allMapBuildings, std::shared_ptr<IntList>& sortedUids,
                        std::shared_ptr<IntList>& sortedOrders) {
  if (!cam) throw std::invalid_argument("BuildingSort.Sort: the camera is nil");
  // New lists replace the caller's pointers, so lists from an earlier call keep their contents. If
  // the sort throws, the caller is left with the new, empty ones.
  sortedUids = std::make_shared<IntList>();
  sortedOrders = std::make_shared<IntList>();
  Sort(cam->transform().forward(), buildingColliders, allMapBuildings, *sortedUids, *sortedOrders);
}

}  // namespace fv::CorvinaGame
