#include "parameters/painter_hooks.h"

PainterHooks::~PainterHooks() = default;

QThread* PainterHooks::thread() const { return nullptr; }

void PainterHooks::Pause() {}

void PainterHooks::Resume() {}

std::atomic<bool>* PainterHooks::DrawingEnabledFlag() { return nullptr; }

bool PainterHooks::RecordsNewActions() const { return true; }

void PainterHooks::CreateNewActions(bool) {}

bool PainterHooks::IsStrokeRepaintEnabled() const { return true; }

void PainterHooks::SetStrokeRepaintEnabled(bool) {}
