#pragma once
// The root of the object hierarchy.

namespace korvane {

// Every framework object derives from TObject. Fields start zeroed through
// member initialisers; Done is the virtual tear-down that runs while the
// whole object is still alive, and Free is the one way owned heap objects
// are destroyed (Done, then delete).
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    virtual void Done() {}

    // Runs Done and releases the object. Safe on nullptr.
    static void Free(TObject* object);
    void Free() { Free(this); }
};

// Runs Done on p, deletes it and sets p to nullptr.
template <class T>
void Destroy(T*& p)
{
    if (p) {
        TObject* o = p;
        p = nullptr;
        TObject::Free(o);
    }
}

// Fatal object-library errors: run-time error statuses.
enum : int {
    reAbstract = 211,
    reCollectionIndex = 213,
    reCollectionOverflow = 214,
};

// Ends the process with a run-time error status through the normal exit
// path, so the exit handlers restore the terminal.
[[noreturn]] void RunError(int code);

// Used for an abstract operation (run-time error 211).
[[noreturn]] void Abstract();

} // namespace korvane
