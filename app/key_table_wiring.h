#pragma once
// The key table's start-up steps: the key file read once the data folder is known, then the menus
// labelled with their keys and the command-name tables filled from them.

class CTesmoApp;
class RegisteredSteps;

void RegisterKeyTableSteps(RegisteredSteps& steps, CTesmoApp& app);
