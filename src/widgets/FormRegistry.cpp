/*
 * Keeps one entry per work window in a process-wide registry: its caption, its factory and a
 * guarded pointer to the live instance. The registry also holds the registration order and a show
 * callback. Instance can create nothing for a window until it is registered, and Show only
 * forwards to the handler set by SetShowHandler.
 */
#include "FormRegistry.h"

#include <QHash>
#include <QPointer>

namespace {
struct Entry {
  QString caption;
  FormRegistry::Factory factory;
  // QPointer clears itself when the window is destroyed, so the next Instance call makes a new
  // window instead of returning a dangling pointer.
  QPointer<QWidget> instance;
};
struct Registry {
  QHash<int, Entry> entries;
  QVector<WorkWindow> order;
  std::function<void(WorkWindow)> show;
};
Registry& reg() {
  static Registry r;
  return r;
}
int key(WorkWindow window) {
  return int(window);
}
}  // namespace

namespace FormRegistry {

void Register(WorkWindow window, const QString& caption, Factory factory) {
  // Registering again replaces the caption and factory but keeps the window's first position in
  // the order and any existing instance.
  if (!reg().entries.contains(key(window))) reg().order << window;
  Entry& e = reg().entries[key(window)];
  e.caption = caption;
  e.factory = std::move(factory);
}

bool IsRegistered(WorkWindow window) {
  return reg().entries.contains(key(window));
}
QString Caption(WorkWindow window) {
  return reg().entries.value(key(window)).caption;
}
QVector<WorkWindow> Windows() {
  return reg().order;
}

QWidget* Instance(WorkWindow window, bool create) {
  auto it = reg().entries.find(key(window));
  if (it == reg().entries.end()) return nullptr;
  // Without a factory, or with `create` false, the answer is whatever instance exists, possibly
  // nullptr; a new instance starts hidden.
  if (!it->instance && create && it->factory) {
    it->instance = it->factory();
    if (it->instance) it->instance->hide();
  }
  return it->instance;
}

void SetInstance(WorkWindow window, QWidget* instance) {
  // operator[] adds an entry for an unregistered window, which IsRegistered then reports, though
  // the window stays out of Windows().
  reg().entries[key(window)].instance = instance;
}

void SetShowHandler(std::function<void(WorkWindow)> handler) {
  reg().show = std::move(handler);
}

void Show(WorkWindow window) {
  if (reg().show) reg().show(window);
}

void Reset() {
  for (Entry& e : reg().entries) e.instance = nullptr;
}

}  // namespace FormRegistry
