#pragma once

class QTreeWidget;

// A navigation panel's entry tree as a screen reader sees it: a list of
// entries, each with the actions "press" and "activate" that open its window
// as Enter or a click does.
void MakeNavTreeAccessible(QTreeWidget* tree);
// Installs what the entry lists need once for the program; the navigation
// bar does it when it is made, before anyone listens.
void InstallNavTreeAccessibility();
