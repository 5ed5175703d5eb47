#pragma once
// The world's script bindings and content types (input, paths), and the path searches'
// worker pool.

namespace fv {

void RegisterWorldServices();
// Stops the path search workers (before the VM closes).
void ShutdownWorldServices();

}  // namespace fv
