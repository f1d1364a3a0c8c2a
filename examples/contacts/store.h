#pragma once
// The contacts and their file: one contact a line, its name, phone and
// e-mail address separated by tabs, in UTF-8.
#include <string>
#include <vector>

// The fields in UTF-8, as the file has them.
struct TContact {
    std::string name, phone, email;
};

class TContactStore {
public:
    explicit TContactStore(std::string path) : path_(std::move(path)) {}

    // Reads the file; a file that is not there yet is an empty list. False
    // (with error set) when it exists but cannot be read.
    bool Load(std::string& error);
    // Writes a new file next to the old one and then puts it in its place,
    // so a failed save never leaves half a file. False with error set.
    bool Save(std::string& error);

    const std::vector<TContact>& Contacts() const { return contacts_; }
    // Keeps the list sorted by name; each returns the contact's new index.
    int Add(TContact c);
    int Replace(int index, TContact c);
    void Remove(int index);
    bool Modified() const { return modified_; }
    const std::string& Path() const { return path_; }

private:
    int Place(TContact c);
    std::string path_;
    std::vector<TContact> contacts_;
    bool modified_ = false;
};
