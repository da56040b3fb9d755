#pragma once

#include "messages.h"

#include <functional>
#include <utility>

namespace service {

// Where the protocol code sends the user-facing messages it produces. The protocol has no idea of
// widgets: the caller decides which label shows the pair and picks the language at that moment.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const MessagePair& message) = 0;
};

// Adapts any callable, e.g. one that sets `loginMessageLabel` from the pair and the language flag.
class FunctionMessageSink final : public MessageSink {
public:
    explicit FunctionMessageSink(std::function<void(const MessagePair&)> function)
        : m_function(std::move(function)) {}
    void show(const MessagePair& message) override {
        if (m_function)
            m_function(message);
    }

private:
    std::function<void(const MessagePair&)> m_function;
};

} // namespace service
