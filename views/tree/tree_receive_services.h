#pragma once
// The folder tree's share of what the frame's receive code asks outside the frame: whether there
// is a tree, the tour accounts in tree order and the selection of an account's item. The tree of
// the mail window puts these in front of whatever was installed before it while it exists; every
// other call goes on to that.

// Installs the tree's services unless they already are; they answer from TheFolderTree().
void InstallTreeReceiveServices();
// Puts back what was installed before, when the tree's services are the installed ones.
void WithdrawTreeReceiveServices();
