#pragma once
// The image references of HTML mail: the "SRC" value of every "<IMG " tag and the "BACKGROUND"
// value of the first "<BODY " tag. CFindReplaceManeger is the find-and-replace engine; its members
// that read and rewrite image references are made here.
//
// A value that contains "ftp://", "http://" or "https://" (with case) is remote; every other
// non-empty value is local, "cid:" and other schemes included.

#include "editor/search/find_replace_maneger.h"

// The program's one find-and-replace engine.
CFindReplaceManeger& TheFindReplaceManager();
