#pragma once
class QWidget;

// Registers the factory of every work window with FormRegistry; the windows
// are created owned by `owner` (the main window).
void RegisterWorkForms(QWidget* owner);
