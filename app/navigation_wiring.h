#pragma once
// The owner of the frame's navigation targets in the running program: the mail window's message
// list, folder tree and panes. The wiring root holds one NavigationWiring for as long as the
// program runs; it installs the targets and puts back what was installed before when it goes.

#include <memory>

class CTesmoApp;

class NavigationWiring {
public:
    explicit NavigationWiring(CTesmoApp& app);
    ~NavigationWiring();
    NavigationWiring(const NavigationWiring&) = delete;
    NavigationWiring& operator=(const NavigationWiring&) = delete;

private:
    struct Owners;
    std::unique_ptr<Owners> owners_;
};
