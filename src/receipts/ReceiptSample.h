#pragma once
#include <QStringList>

#include "ReportDesigner.h"
#include "ReportEngine.h"

// What the template designer knows of a receipt: the fields a template can
// use and a receipt of three lines with every field filled in.
namespace ReceiptSample {

// The datasets and fields a template can use, "Main.ReceiptNO" style.
QStringList Fields();
// The sample receipt, in the datasets a receipt print receives.
Report::ReportData Data();
// Both, for the designer.
Report::DesignSample ForDesigner();

}  // namespace ReceiptSample
