// Runs a call that a fault could hold for good (the open of a named pipe nobody writes, a read of
// a device that never ends) on a thread of its own and waits for its answer at most `budgetMs`,
// so such a fault fails the test instead of hanging the run. The budget is generous: it bounds a
// hang, it does not time the call. A call still running then is left to itself (its thread is
// detached), so it must own what it uses: capture by value.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

template <typename Result, typename Call>
std::optional<Result> BoundedCall(Call call, int budgetMs = 60000)
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    std::thread([promise, call]() mutable { promise->set_value(call()); }).detach();
    if (answer.wait_for(std::chrono::milliseconds(budgetMs)) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}
