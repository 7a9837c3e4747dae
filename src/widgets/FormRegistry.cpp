#include "FormRegistry.h"

#include <QHash>
#include <QPointer>

namespace {
struct Entry {
  QString caption;
  FormRegistry::Factory factory;
  QPointer<QWidget> instance;
};
struct Registry {
  QHash<QString, Entry> entries;
  QStringList order;
  std::function<void(const QString&)> show;
};
Registry& reg() {
  static Registry r;
  return r;
}
}  // namespace

namespace FormRegistry {

void Register(const QString& className, const QString& caption, Factory factory) {
  if (!reg().entries.contains(className)) reg().order << className;
  Entry& e = reg().entries[className];
  e.caption = caption;
  e.factory = std::move(factory);
}

bool IsRegistered(const QString& className) { return reg().entries.contains(className); }
QString Caption(const QString& className) { return reg().entries.value(className).caption; }
QStringList ClassNames() { return reg().order; }

QWidget* Instance(const QString& className, bool create) {
  auto it = reg().entries.find(className);
  if (it == reg().entries.end()) return nullptr;
  if (!it->instance && create && it->factory) {
    it->instance = it->factory();
    if (it->instance) it->instance->hide();
  }
  return it->instance;
}

void SetInstance(const QString& className, QWidget* window) {
  reg().entries[className].instance = window;
}

void SetShowHandler(std::function<void(const QString&)> handler) {
  reg().show = std::move(handler);
}

void Show(const QString& className) {
  if (reg().show) reg().show(className);
}

void Reset() {
  for (Entry& e : reg().entries) e.instance = nullptr;
}

}  // namespace FormRegistry
