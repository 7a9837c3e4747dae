#pragma once
#include <QString>
#include <QWidget>
#include <functional>

// The single instance of each work window, by class name ("TfrmPrint").
// The main window registers a factory per class at start; windows of one
// library reach windows of another through here (for example a name-list
// window refreshing the receipt entry window's lists).
namespace FormRegistry {
using Factory = std::function<QWidget*()>;
void Register(const QString& className, const QString& caption, Factory factory);
bool IsRegistered(const QString& className);
QString Caption(const QString& className);
QStringList ClassNames();  // in the order registered
// The instance, created (hidden, owned by the main window's page stack) when
// `create` is set and it does not exist yet. nullptr otherwise.
QWidget* Instance(const QString& className, bool create = true);
// Records an instance made elsewhere (the main window creating it in a tab).
void SetInstance(const QString& className, QWidget* window);
// How a window asks to be shown in its tab; installed by the main window.
void SetShowHandler(std::function<void(const QString& className)> handler);
void Show(const QString& className);
// Forgets every instance (the main window closing, tests).
void Reset();
}  // namespace FormRegistry
