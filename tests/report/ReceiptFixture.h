#pragma once
#include <QString>
#include <QStringList>

// A stored receipt for the printing tests, written straight into the tables.
namespace ReceiptFixture {
// Student S2024001 张小明 with school, course and teacher names.
void AddStudent();
// Receipt `no` of 2024-05-06 for S2024001 with `lines` lines: line i is
// "课程i" at 100 + i yuan, quantity 1 (the first line: 钢琴课 1,234.50).
void AddReceipt(const QString& no, int lines);
// The text of a PDF file as pdftotext reads it (empty when it cannot be read).
QString PdfText(const QString& pdfFile);
}  // namespace ReceiptFixture
