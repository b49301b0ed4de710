/*
 * Feeds SDL events to Dear ImGui and draws its window over the game's picture. The constructor and
 * destructor bracket the ImGui context and its two backends; in between, handle passes events on
 * while the inspector is open, and draw builds the whole window anew on each call. One selected
 * object is shared by the Scene, Touch and Tweens tabs, so a click in one of them also moves the
 * outline and the highlighted rows of the others.
 */
#include "app/inspector.h"

#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <fmt/format.h>

#include "app/inspect.h"

namespace kap::app {

// The context has to exist before the style and the backends can use it. The renderer is only
// borrowed: it must outlive this object, and the destructor does not destroy it.
Inspector::Inspector(SDL_Window* window, SDL_Renderer* renderer) : renderer_(renderer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the player's folder
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
}

Inspector::~Inspector() {
    // The reverse of the set-up order: both backends shut down while the context they were
    // initialised in still exists.
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool Inspector::handle(const SDL_Event& e) {
    if (!open_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL;
    const bool keys = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
    // ImGui works out these flags in NewFrame, so they answer for the panels as last drawn. Events
    // of other kinds, such as quit and window events, return false and go on to the caller even
    // though ImGui has seen them.
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

namespace {

void outline(SDL_Renderer* r, const Rect& rect, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    const SDL_FRect f{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderDrawRectF(r, &f);
}

}  // namespace

void Inspector::draw(const Session& s, Vec2 pointer) {
    if (!open_) return;
    const Runtime& rt = s.runtime;
    const Scene& scene = rt.scene;
    // The object may have been destroyed since the last draw, so this comes before its graphics
    // and zones are asked for.
    if (!scene.alive(selected_)) selected_ = {};

    // The selection, outlined on the game's picture: its graphics in yellow, its zones in cyan.
    if (selected_) {
        // Drawn straight to the renderer before ImGui's own output, so the panels cover the
        // outlines where they overlap.
        for (GraphicId g : scene.graphics(selected_)) outline(renderer_, scene.screenRect(g), {255, 220, 0, 255});
        for (ZoneId z : scene.zones(selected_)) outline(renderer_, scene.zoneRect(z), {0, 220, 255, 255});
    }

    // Both backends go first because they hand ImGui the display size and input that
    // ImGui::NewFrame then works from.
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // With FirstUseEver the position and size apply only while ImGui has no settings for the
    // window. As no ini file is kept, each run starts here, and a window moved by hand stays put
    // for the rest of the run.
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, 360}, ImGuiCond_FirstUseEver);
    ImGui::Begin("Inspector (F1)");
    ImGui::Text("frame %llu, %zu objects, %zu tasks, %zu actions", static_cast<unsigned long long>(rt.frameNumber()), scene.objectCount(),
                rt.sched.liveTaskCount(), rt.actions.activeCount());
    if (ImGui::BeginTabBar("panels")) {
        if (ImGui::BeginTabItem("Scene")) {
            for (const inspect::ObjectRow& row : inspect::sceneTree(scene)) {
                // Two objects can have the same tag and position, hence the same label; the pushed
                // index keeps ImGui from taking their rows for one.
                ImGui::PushID(int(row.id.index));
                ImGui::Indent(float(row.depth) * 12);
                const std::string label = fmt::format("{} ({:.0f}, {:.0f})", row.tag.empty() ? "(untagged)" : row.tag, row.world.x, row.world.y);
                // The selection changes before the test below, so a clicked row opens its details
                // in the same frame. The rows are copies, so this does not disturb the loop.
                if (ImGui::Selectable(label.c_str(), row.id == selected_)) selected_ = row.id;
                if (row.id == selected_) {
                    ImGui::Indent(12);
                    ImGui::TextDisabled("at (%.1f, %.1f) on its parent, scale (%.2f, %.2f), alpha %.2f", row.position.x, row.position.y,
                                        row.scale.x, row.scale.y, row.alpha);
                    // The text goes in as an argument of "%s", so a percent sign in a game's text
                    // is not read as a format.
                    for (const std::string& g : row.graphics) ImGui::TextDisabled("%s", g.c_str());
                    for (const std::string& z : row.zones) ImGui::TextDisabled("%s", z.c_str());
                    ImGui::Unindent(12);
                }
                ImGui::Unindent(float(row.depth) * 12);
                ImGui::PopID();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Touch")) {
            ImGui::Text("under the pointer at (%.0f, %.0f):", pointer.x, pointer.y);
            for (const inspect::ZoneHit& hit : inspect::hitTest(scene, pointer)) {
                ImGui::PushID(int(hit.zone.index));
                const std::string label = fmt::format("{} {}  priority {}", hit.takes ? ">" : " ", hit.ownerTag, hit.priority);
                if (ImGui::Selectable(label.c_str(), hit.owner == selected_)) selected_ = hit.owner;
                ImGui::Indent(16);
                ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
                ImGui::TextWrapped("%s", hit.why.c_str());
                ImGui::PopStyleColor();
                ImGui::Unindent(16);
                ImGui::PopID();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Tweens")) {
            for (const inspect::TweenRow& t : inspect::tweens(rt)) {
                ImGui::PushID(int(t.id.index));
                if (ImGui::Selectable(fmt::format("{}: {}", t.objectTag, t.what).c_str(), t.object == selected_)) selected_ = t.object;
                ImGui::PopID();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Console")) {
            for (const std::string& line : rt.console.lines()) ImGui::TextUnformatted(line.c_str());
            // Follows new lines only when the view is already at the bottom; someone who has
            // scrolled up to read is not pulled down.
            if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Host calls")) {
            for (const std::string& call : s.host.calls()) ImGui::TextUnformatted(call.c_str());
            if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    // End is due whatever Begin returned, whereas EndTabBar and EndTabItem are called only after
    // their Begin returned true.
    ImGui::End();
    ImGui::Render();
    // Render closes the ImGui frame and this submits its draw lists to the SDL renderer.
    // Presenting is left to the caller.
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace kap::app
