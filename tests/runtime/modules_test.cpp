// Module declarations: the arguments a screen receives whatever the caller passed, and openers.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixture.h"

namespace kap::test {
namespace {

TEST_F(ScreenTest, ArgumentsAreCheckedAgainstTheDeclaration) {
    std::vector<std::string> seen;
    h.runtime.modules.add(ModuleSpec{.name = "Probe",
                                     .openedBy = {"showProbe"},
                                     .args = {{"id", ArgKind::Number, -1.0}, {"inStore", ArgKind::Flag}, {"menu", ArgKind::Text, std::string("main_menu")}}},
                          [&seen](Args a) -> Task {
                              seen.push_back(formatNumber(a.number(0, 99)) + " " + formatNumber(a.number(1, 99)) + " " + a.text(2, "?"));
                              co_return;
                          });
    struct Case {
        Args given;
        const char* seen;
        bool complains;
    } cases[] = {
        {{}, "-1 0 main_menu", false},                                    // left out: fallbacks, a flag as 0
        {{4.0, true, std::string("options")}, "4 1 options", false},
        {{4.0, 0.0}, "4 0 main_menu", false},
        {{std::string("4"), 1.0}, "-1 1 main_menu", true},               // a text for a number
        {{std::nan(""), false, 3.0}, "-1 0 main_menu", true},             // not finite; a number for a text
        {{HUGE_VAL}, "-1 0 main_menu", true},
        {{1.0, false, std::string("x"), 7.0}, "1 0 x", false},            // extras pass through
    };
    for (auto& c : cases) {
        h.runtime.console.clear();
        EXPECT_TRUE(h.runtime.modules.start("Probe", c.given));
        EXPECT_EQ(seen.back(), c.seen);
        EXPECT_EQ(!h.runtime.console.lines().empty(), c.complains) << c.seen;
    }
    EXPECT_EQ(h.runtime.modules.openedBy("showProbe"), "Probe");
    EXPECT_EQ(h.runtime.modules.openedBy("showNothing"), "");
    EXPECT_FALSE(h.runtime.modules.start("Nothing"));
    EXPECT_TRUE(h.runtime.console.contains("Module Nothing is not registered"));
}

TEST(ScreenModules, EverySampleFitsItsDeclaration) {
    // The tour and the contact sheet start each screen from its sample: a sample that its own
    // declaration refuses would picture the fallback instead.
    Harness probe;
    for (const std::string& name : probe.runtime.modules.names()) {
        Harness h;
        const ModuleSpec* spec = h.runtime.modules.spec(name);
        ASSERT_TRUE(spec) << name;
        Args args;
        if (spec->sampleObject) {
            ObjectId o = h.runtime.scene.create("TourObject");
            if (spec->sampleObjectHidden) h.runtime.scene.setAlpha(o, 0);
            args.push(o);
        }
        for (const Arg& a : spec->sample) args.push(a);
        h.start(name, args);
        h.runSeconds(1);
        for (const std::string& line : h.runtime.console.lines()) EXPECT_EQ(line.find(": argument "), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace kap::test
