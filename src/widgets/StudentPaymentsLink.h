#pragma once
#include <QString>
#include <functional>

class QWidget;

// How the student windows open a student's payments (a window of the
// statistics, which they cannot reach directly): the main window installs
// the handler at start.
namespace StudentPaymentsLink {
using Handler = std::function<void(QWidget* parent, const QString& cardNo)>;
void SetHandler(Handler handler);
// False when no handler is installed.
bool Show(QWidget* parent, const QString& cardNo);
}  // namespace StudentPaymentsLink
