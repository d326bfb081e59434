#pragma once

class QObject;

// Model objects belong to one thread; other threads reach them by posting
// (exec_in_thread, the painter's Exec) and read only what they publish.
// Debug builds check at an object's entry points that the call comes from the
// thread the object lives on; release builds leave the checks out.
namespace owning_thread {

// What a failed check does with the entry point's name: by default a fatal
// message. Returns the handler it replaces (tests count the failures).
using Handler = void (*)(char const* where);
Handler SetViolationHandler(Handler handler);

// Whether the calling thread is the object's; a call from elsewhere goes to
// the handler.
bool Check(QObject const* object, char const* where);

} // namespace owning_thread

#ifndef NDEBUG
#define VELLORA_ASSERT_OWNING_THREAD(object, where) owning_thread::Check((object), (where))
#else
#define VELLORA_ASSERT_OWNING_THREAD(object, where) ((void)0)
#endif
