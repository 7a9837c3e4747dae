#pragma once
#include <QString>
#include <QStringList>

// The receipt templates that come with the program (embedded in it).
QStringList ShippedTemplateNames();
// Copies the shipped templates into `templateDir` when that folder holds no
// ".fr3" file (creating the folder when needed). True when the folder then
// holds templates.
bool InstallShippedTemplates(const QString& templateDir);
