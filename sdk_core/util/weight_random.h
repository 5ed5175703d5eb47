#pragma once
// A weighted chooser: filled with weights (each with an optional action and data), drawn,
// and emptied again by the `StartWeightRandom` forms. Draws come from `RandomUtil`.
//
// One thread at a time per chooser.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace fv::QNSDK::Plugin {

class WeightRandom {
 public:
  // Called with the picked entry's data (empty when none was given).
  using WeightAction = std::function<void(const std::any& data)>;

  WeightRandom() = default;

  // Appends an entry and adds its weight to the total; returns the chooser for chaining.
  WeightRandom& AddWeight(std::int32_t weight, WeightAction weightAction = nullptr, std::any data = {});

  // Index of one weighted pick, running that entry's action; -1 when the total is not
  // positive or no entry is picked (zero or negative weights). The entries stay.
  int RandomOnce();

  // `count` picks with replacement (each running its action), then the chooser is emptied.
  // `datas` (when given) receives each pick's data, empty where the pick is -1. Throws
  // std::invalid_argument for a negative count, leaving the chooser as it was.
  std::vector<int> StartWeightRandom(int count, std::vector<std::any>* datas);
  std::vector<int> StartWeightRandom(int count);
  // One pick, then the chooser is emptied.
  int StartWeightRandom();
  // The data of one pick as a T: nullopt when the pick is -1 or its data is not a T.
  template <class T>
  std::optional<T> StartWeightRandom() {
    std::vector<std::any> datas;
    StartWeightRandom(1, &datas);
    return As<T>(datas[0]);
  }
  // The data of `count` picks as T, as the one-pick form.
  template <class T>
  std::vector<std::optional<T>> StartWeightRandom(int count) {
    std::vector<std::any> datas;
    StartWeightRandom(count, &datas);
    std::vector<std::optional<T>> result;
    result.reserve(datas.size());
    for (const std::any& data : datas) result.push_back(As<T>(data));
    return result;
  }

  // The data of entry `index`; null for an index outside the entries.
  const std::any* GetData(int index) const;

  // The sum of the weights added since the last `StartWeightRandom` (64 bits: no wrap).
  std::int64_t totalWeight() const { return m_TotalWeight; }

 private:
  template <class T>
  static std::optional<T> As(const std::any& data) {
    if (const T* value = std::any_cast<T>(&data)) return *value;
    return std::nullopt;
  }
  void Clear();

  std::int64_t m_TotalWeight = 0;
  std::vector<std::int32_t> m_WeightList;
  std::vector<WeightAction> m_WeightActionList;
  std::vector<std::any> m_WeightDataList;
};

}  // namespace fv::QNSDK::Plugin
