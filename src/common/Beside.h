#pragma once
// Work run beside the caller's own: on a thread of its own when one can be
// had, otherwise by the caller when it asks for the result.
#include <future>
#include <system_error>
#include <type_traits>

namespace stemlyx {

template <class F>
std::future<std::invoke_result_t<F>> RunBeside(F task)
{
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(task));
    }
}

} // namespace stemlyx
