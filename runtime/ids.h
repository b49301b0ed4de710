#pragma once
// Handles and receivers shared by every runtime service.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <functional>

namespace kap {

/// Generation-checked handle of a slot; a stale handle resolves to nothing. Generation 0 is "none".
template <class Tag>
struct SlotId {
    uint32_t index = 0;
    uint32_t gen = 0;
    explicit operator bool() const { return gen != 0; }
    friend bool operator==(SlotId a, SlotId b) { return a.index == b.index && a.gen == b.gen; }
};

using ObjectId = SlotId<struct ObjectTag>;
using GraphicId = SlotId<struct GraphicTag>;
using ZoneId = SlotId<struct ZoneTag>;
using ActionId = SlotId<struct ActionTag>;

/// Where messages arrive: a scene object, an action (tween or plain wait), or a global receiver
/// (the frame receiver, the game receiver).
class Receiver {
public:
    enum class Kind : uint8_t { Global = 0, Object = 1, Action = 2 };
    constexpr Receiver() = default;
    static constexpr Receiver global(uint32_t n) { return Receiver{n}; }
    Receiver(ObjectId o) : bits_(pack(Kind::Object, o.index, o.gen)) {}  // NOLINT: objects are receivers
    Receiver(ActionId a) : bits_(pack(Kind::Action, a.index, a.gen)) {}  // NOLINT: so are actions

    Kind kind() const { return Kind(bits_ >> 62); }
    uint32_t index() const { return uint32_t(bits_); }
    uint32_t gen() const { return uint32_t(bits_ >> 32) & kGenMask; }
    uint64_t bits() const { return bits_; }
    friend bool operator==(Receiver a, Receiver b) { return a.bits_ == b.bits_; }

    static constexpr uint32_t kGenMask = 0x3fffffff;

private:
    constexpr explicit Receiver(uint64_t bits) : bits_(bits) {}
    static uint64_t pack(Kind k, uint32_t index, uint32_t gen) {
        return (uint64_t(k) << 62) | (uint64_t(gen & kGenMask) << 32) | index;
    }
    uint64_t bits_ = 0;
};

inline constexpr Receiver kFrameReceiver = Receiver::global(1);
inline constexpr Receiver kGameReceiver = Receiver::global(2);
inline constexpr uint32_t kGlobalReceiverCount = 8;

using MsgTypeId = uint16_t;

namespace detail {
inline std::vector<std::string>& msgTypeNames() {
    static std::vector<std::string> names;
    return names;
}
inline MsgTypeId nextMsgTypeId(std::string_view name) {
    msgTypeNames().emplace_back(name);
    return MsgTypeId(msgTypeNames().size() - 1);
}
/// The message struct's name as the compiler spells it in this function's signature ("kap::MsgTouch").
template <class M>
std::string_view typeName() {
    const std::string_view f = __PRETTY_FUNCTION__;
    const size_t at = f.find("M = ");
    if (at == std::string_view::npos) return f;
    const size_t from = at + 4, to = f.find_first_of(";]", from);
    std::string_view name = f.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
    if (name.starts_with("kap::")) name.remove_prefix(5);
    return name;
}
}  // namespace detail

/// Dense id of a message struct, assigned on first use.
template <class M>
MsgTypeId msgTypeId() {
    static const MsgTypeId id = detail::nextMsgTypeId(detail::typeName<M>());
    return id;
}
/// The name of a message type ("MsgTouch"), for tools that show what a task waits for.
inline std::string_view msgTypeName(MsgTypeId id) {
    const auto& names = detail::msgTypeNames();
    return id < names.size() ? std::string_view(names[id]) : std::string_view("?");
}

}  // namespace kap
