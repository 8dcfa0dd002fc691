#pragma once
// A seam's implementation installed for one test: the one installed before comes back when the
// guard goes out of scope, on every exit path, so a failed assertion cannot leave a fake behind
// for the next test.
//
//     FakeTreeOwner tree;
//     const ScopedInstall installed(SetTreeNeighbours, &tree);
//
// As a fixture member it lives as long as the fixture; declared after the fake it installs, it is
// put back before the fake goes.

template <typename Interface>
class ScopedInstall {
public:
    using Setter = Interface* (*)(Interface*);

    ScopedInstall(Setter set, Interface* installed) : set_(set), previous_(set(installed)) {}
    ~ScopedInstall() { set_(previous_); }

    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

    Interface* Previous() const { return previous_; }

private:
    Setter set_;
    Interface* previous_;
};

template <typename Interface, typename Installed>
ScopedInstall(Interface* (*)(Interface*), Installed*) -> ScopedInstall<Interface>;
