/*
 * Checks a slot that holds a replaceable object behind an interface. Set installs an object and
 * hands back the one installed before, while Get falls back to an optional default when nothing is
 * installed. The slot can also name the class of the installed object, and a list shared by the
 * whole program shows the slots that are alive. The small greeting classes give the slots
 * something to hold whose text and class name tell them apart.
 */
#include "platform/seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace seam_fixtures {

// The fixture classes are in a named namespace because the tests compare full type names such as
// "seam_fixtures::PlainGreeting". Renaming or moving a class means changing those strings too.
class Greeting {
public:
    virtual ~Greeting() = default;
    virtual std::string Text() const = 0;
};

class PlainGreeting : public Greeting {
public:
    std::string Text() const override { return "plain"; }
};

// Derives from PlainGreeting so that it can be installed through a base pointer that is not its
// own class.
class PoliteGreeting final : public PlainGreeting {
public:
    std::string Text() const override { return "polite"; }
};

}  // namespace seam_fixtures

namespace {

using seam_fixtures::Greeting;
using seam_fixtures::PlainGreeting;
using seam_fixtures::PoliteGreeting;

int CountNamed(const char* name)
{
    const std::vector<const platform::SeamBase*> seams = platform::AllSeams();
    // The names are compared as strings, since two equal literals need not share one address.
    return int(std::count_if(seams.begin(), seams.end(),
                             [name](const platform::SeamBase* seam) { return std::string(seam->Name()) == name; }));
}

TEST(Seam, NamesTheClassOfTheInstalledObject)
{
    PlainGreeting plain;
    PoliteGreeting polite;
    struct Row {
        const char* label;
        Greeting* installed;
        const char* type;
    };
    const Row rows[] = {
        {"nothing installed", nullptr, ""},
        {"a base class", &plain, "seam_fixtures::PlainGreeting"},
        // The object's own class, not the static type it was installed through.
        {"a derived class through its base", static_cast<PlainGreeting*>(&polite), "seam_fixtures::PoliteGreeting"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        platform::Seam<Greeting> seam{"Greeting"};
        seam.Set(row.installed);
        EXPECT_EQ(seam.InstalledType(), row.type);
        EXPECT_STREQ(seam.Name(), "Greeting");
    }
}

TEST(Seam, FallbackAnswersOnlyWhileNothingIsInstalled)
{
    PlainGreeting fallback;
    PoliteGreeting polite;
    platform::Seam<Greeting> seam{"Greeting", &fallback};

    EXPECT_EQ(seam.Get(), &fallback);
    EXPECT_EQ(seam.Installed(), nullptr);
    // The fallback is the lower subsystem's own default, not something the program installed.
    EXPECT_EQ(seam.InstalledType(), "");

    // Set returns null although Get has just answered with the fallback: the fallback never counts
    // as installed.
    EXPECT_EQ(seam.Set(&polite), nullptr);
    EXPECT_EQ(seam.Get()->Text(), "polite");
    EXPECT_EQ(seam.Installed(), &polite);

    // Installing null takes the object out, and the fallback answers again.
    EXPECT_EQ(seam.Set(nullptr), &polite);
    EXPECT_EQ(seam.Get(), &fallback);
}

TEST(Seam, WithoutFallbackGetIsNull)
{
    platform::Seam<Greeting> seam{"Greeting"};
    EXPECT_EQ(seam.Get(), nullptr);
    EXPECT_EQ(seam.Installed(), nullptr);
}

TEST(Seam, SetReturnsTheOneInstalledBefore)
{
    PlainGreeting first;
    PoliteGreeting second;
    platform::Seam<Greeting> seam{"Greeting"};
    EXPECT_EQ(seam.Set(&first), nullptr);
    EXPECT_EQ(seam.Set(&second), &first);
    // Installing the same object twice is allowed and returns that object.
    EXPECT_EQ(seam.Set(&second), &second);
    EXPECT_EQ(seam.Set(nullptr), &second);
    EXPECT_EQ(seam.Set(nullptr), nullptr);
}

TEST(Seam, RegistryListsEachSeamOnceWhileItLives)
{
    // The list covers the whole program, so the probe needs a name that no other slot uses.
    const char* const name = "SeamTestRegistryProbe";
    EXPECT_EQ(CountNamed(name), 0);
    {
        // The optional lets the test decide when the slot is built and destroyed. The slot is
        // constructed in place, so its address is the one that gets listed.
        std::optional<platform::Seam<Greeting>> seam;
        seam.emplace(name);
        const platform::SeamBase* listed = &*seam;
        EXPECT_EQ(CountNamed(name), 1);
        const std::vector<const platform::SeamBase*> seams = platform::AllSeams();
        EXPECT_EQ(std::count(seams.begin(), seams.end(), listed), 1);
        // Installing does not list it again.
        PlainGreeting plain;
        seam->Set(&plain);
        EXPECT_EQ(CountNamed(name), 1);
        seam->Set(nullptr);
    }
    // Leaving the block destroyed the slot. Its entry must go with it, as the list holds plain
    // pointers.
    EXPECT_EQ(CountNamed(name), 0);
}

}  // namespace
