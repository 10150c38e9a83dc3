// Work done beside the caller's own: on a thread of its own when one can
// be had, otherwise when its result is asked for. Either way the result,
// or what the work threw, comes out of the future's get().
#pragma once

#include <functional>
#include <future>
#include <system_error>
#include <utility>

namespace common {

template <typename Result>
std::future<Result> startBeside(std::function<Result()> work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, std::move(work));
  }
}

}  // namespace common
