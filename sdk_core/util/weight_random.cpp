#include "sdk_core/util/weight_random.h"

#include <stdexcept>
#include <utility>

#include "sdk_core/util/random_util.h"

namespace fv::QNSDK::Plugin {

WeightRandom& WeightRandom::AddWeight(std::int32_t weight, WeightAction weightAction, std::any data) {
  m_WeightList.push_back(weight);
  m_WeightActionList.push_back(std::move(weightAction));
  m_WeightDataList.push_back(std::move(data));
  m_TotalWeight += weight;
  return *this;
}

int WeightRandom::RandomOnce() {
  if (m_TotalWeight <= 0) return -1;
  std::int64_t r = RandomUtil::RandomBelow(m_TotalWeight);
  for (std::size_t i = 0; i < m_WeightList.size(); ++i) {
    if (r < m_WeightList[i]) {
      if (m_WeightActionList[i]) m_WeightActionList[i](m_WeightDataList[i]);
      return static_cast<int>(i);
    }
    r -= m_WeightList[i];
  }
  return -1;
}

std::vector<int> WeightRandom::StartWeightRandom(int count, std::vector<std::any>* datas) {
  if (count < 0) throw std::invalid_argument("StartWeightRandom: count is negative");
  std::vector<int> picks(static_cast<std::size_t>(count), -1);
  if (datas != nullptr) datas->assign(static_cast<std::size_t>(count), std::any{});
  for (std::size_t i = 0; i < picks.size(); ++i) {
    picks[i] = RandomOnce();
    if (datas != nullptr && picks[i] >= 0) (*datas)[i] = m_WeightDataList[static_cast<std::size_t>(picks[i])];
  }
  Clear();
  return picks;
}

std::vector<int> WeightRandom::StartWeightRandom(int count) { return StartWeightRandom(count, nullptr); }

int WeightRandom::StartWeightRandom() { return StartWeightRandom(1, nullptr)[0]; }

const std::any* WeightRandom::GetData(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_WeightDataList.size()) return nullptr;
  return &m_WeightDataList[static_cast<std::size_t>(index)];
}

void WeightRandom::Clear() {
  m_WeightList.clear();
  m_WeightActionList.clear();
  m_WeightDataList.clear();
  m_TotalWeight = 0;
}

}  // namespace fv::QNSDK::Plugin
