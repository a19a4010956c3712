#pragma once

#include <QString>

#include <optional>

// A worker's status: one of the worker form's "Available", "Deployed" and
// "On Leave". While the worker has an active deployment the status is the
// server's: "Deployed", whatever a save sends, so that a save made from a
// list loaded before the mobilisation cannot put "Available" back beside the
// active deployment.
namespace WorkerStatus {

// The status a save of a worker stores. sent: the status the save gives,
// trimmed; stored: the worker's status now (nothing for a new worker);
// activeDeployment: whether the worker has one. A stored status sent back
// unchanged is kept even when it is not one of the form's (older records may
// hold others); any other status outside the form's list is ApiError 400.
QString settle(const QString &sent, const std::optional<QString> &stored, bool activeDeployment);

} // namespace WorkerStatus
