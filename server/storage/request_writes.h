#pragma once

#include <QString>

// Whether the database work of the request this thread is serving may have
// written anything: a COMMIT was sent (its fate is unknown when the
// connection breaks before the answer), or a statement other than a read
// outside a transaction (which commits by itself). A request whose database
// connection broke may be run once more only while nothing may have been
// written (see Database::recoverAfterFailure).
namespace RequestWrites {

// A request (or its second run) starts on this thread.
void begin();
// Called by sql::exec for every statement before it is sent.
void statementSent(const QString &statement);
// Called by Transaction: BEGIN has been sent, the transaction has ended, and
// COMMIT is about to be sent.
void transactionOpened();
void transactionClosed();
void commitSent();
bool inDoubt();
// Whether this thread has a transaction open now.
bool insideTransaction();

} // namespace RequestWrites
