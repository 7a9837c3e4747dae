#pragma once
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

#include "WorkWindow.h"

// The single instance of each work window. The main window registers a
// factory per window at start; windows of one library reach windows of
// another through here (for example a name-list window refreshing the receipt
// entry window's lists).
namespace FormRegistry {
using Factory = std::function<QWidget*()>;
void Register(WorkWindow window, const QString& caption, Factory factory);
bool IsRegistered(WorkWindow window);
QString Caption(WorkWindow window);
QVector<WorkWindow> Windows();  // in the order registered
// The instance, created (hidden, owned by the main window's page stack) when
// `create` is set and it does not exist yet. nullptr otherwise.
QWidget* Instance(WorkWindow window, bool create = true);
// Records an instance made elsewhere (the main window creating it in a tab).
void SetInstance(WorkWindow window, QWidget* instance);
// How a window asks to be shown in its tab; installed by the main window.
void SetShowHandler(std::function<void(WorkWindow window)> handler);
void Show(WorkWindow window);
// Forgets every instance (the main window closing, tests).
void Reset();
}  // namespace FormRegistry
