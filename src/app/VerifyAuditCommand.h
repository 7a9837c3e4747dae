#pragma once

// --verify-audit: opens the database of the data folder, checks the operation
// log's chain and its end against the newest anchor beside the automatic
// backups, and prints the outcome. 0 when the log is whole, 1 when a row was
// altered or taken out or the log was cut back or rewritten since the anchor,
// 2 when the database cannot be opened.
int VerifyAuditCommand();
