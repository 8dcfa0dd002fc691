#pragma once
// A seam is an interface that a lower subsystem owns and calls, and that a higher subsystem
// implements and installs when the program starts (tests install fakes). The lower code holds it
// in one Seam object, which registers itself by the interface's name: the program's wiring test
// lists every seam of the linked program and checks which class is installed in each, so a seam
// cannot be added without the test knowing of it.

#include <atomic>
#include <string>
#include <typeinfo>
#include <vector>

namespace platform {

class SeamBase {
public:
    SeamBase(const SeamBase&) = delete;
    SeamBase& operator=(const SeamBase&) = delete;

    // The interface's name, as the wiring test's tables write it.
    const char* Name() const { return name_; }
    // The class of the installed object, demangled ("AccountFrameServices", "(anonymous
    // namespace)::TreeOwner"); empty while nothing is installed.
    virtual std::string InstalledType() const = 0;

protected:
    explicit SeamBase(const char* name);
    ~SeamBase();
    static std::string TypeName(const std::type_info& type);

private:
    const char* name_;
};

// Every seam of the program, in the order they were constructed.
std::vector<const SeamBase*> AllSeams();

template <class Interface>
class Seam final : public SeamBase {
public:
    // fallback answers while nothing is installed; it may be null (the callers test for it).
    explicit Seam(const char* name, Interface* fallback = nullptr) : SeamBase(name), fallback_(fallback) {}

    // Installs next (null: nothing, the fallback answers again) and returns the one installed before.
    Interface* Set(Interface* next) { return installed_.exchange(next); }
    // What is installed, or null.
    Interface* Installed() const { return installed_.load(); }
    // What is installed, else the fallback.
    Interface* Get() const
    {
        Interface* installed = installed_.load();
        return installed ? installed : fallback_;
    }
    std::string InstalledType() const override
    {
        Interface* installed = installed_.load();
        return installed ? TypeName(typeid(*installed)) : std::string();
    }

private:
    std::atomic<Interface*> installed_{nullptr};
    Interface* const fallback_;
};

}  // namespace platform
