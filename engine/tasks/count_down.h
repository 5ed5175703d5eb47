#pragma once
// Joins several parallel completions into one callback: made with the number of parts, each
// part calls `Done`, and the callback runs whenever the count has reached zero or less — so
// once on the last expected `Done`, and again on any `Done` after that.
// Not synchronised: the parts finish on the main thread.

#include <functional>
#include <memory>
#include <utility>

namespace fv {

class CountDown {
 public:
  CountDown(int count, std::function<void()> callback)
      : _count(count), _cbk(std::move(callback)) {}

  static std::shared_ptr<CountDown> Create(int count, std::function<void()> callback) {
    return std::make_shared<CountDown>(count, std::move(callback));
  }

  void Done() {
    --_count;
    if (_count <= 0 && _cbk) _cbk();
  }

  int Count() const { return _count; }

 private:
  int _count;
  std::function<void()> _cbk;
};

}  // namespace fv
