#pragma once

// --verify-audit: opens the database of the data folder, checks the operation
// log and prints the outcome. 0 when the log is whole, 1 when a row was
// altered or taken out, 2 when the database cannot be opened.
int VerifyAuditCommand();
