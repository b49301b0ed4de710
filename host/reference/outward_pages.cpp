/*
 * Puts up a host page with one Back button and starts a task that waits for that button, takes the
 * page down and runs the opener's callback.
 */
#include "host/reference/outward_pages.h"

#include "host/reference/host_page.h"

namespace kap {

void OutwardPages::open(const char* tag, const std::string& body, std::function<void()> back) {
    if (isOpen(tag)) return;
    const float s = float(env_.scale());
    HostPage page(core_.rt, s);
    const ObjectId root = page.open(tag, art::sprite_menu::box_large, body);
    const std::string backTag = std::string(tag) + "Back";
    const ObjectId button = page.addButton(art::sprite_menu::btn_red, env_.text("PAGE_BACK"), {0, 85 * s}, backTag.c_str());
    core_.rt.sched.spawn(backTask(this, root, button, std::move(back)));
}

// The callback is held by value in the coroutine's frame, because open() returns before Back is
// tapped.
Task OutwardPages::backTask(OutwardPages* self, ObjectId page, ObjectId backButton, std::function<void()> back) {
    co_await wait(on<MsgTouch>(backButton, [](const MsgTouch& m) { return m.event == TouchEvent::Up; }));
    self->core_.rt.sound().play(art::sound::menu_click);
    self->core_.rt.scene.destroy(page);
    if (back) back();
}

}  // namespace kap
