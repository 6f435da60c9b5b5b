/*
 * Reads and builds OLE compound files in memory with libgsf. The reader copies the bytes into an
 * Impl that owns them, the library's memory input and the root storage. It resolves each path
 * afresh by walking child lists from the root, matching names ignoring ASCII case. The writer
 * gathers a tree of Nodes as storages and streams are added, checking parents and duplicates at
 * that point, and finish() writes the whole tree depth-first into a memory output. Both sides call
 * initGsf before touching the library, and library objects are held in Ref so their references are
 * dropped on every return path.
 */
#include "platform/system/StructuredStorage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace platform::storage {

namespace {

void dropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void initGsf()
{
    // call_once runs the library set-up exactly once, even when readers and writers start on
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file makes the library complain on stderr while it fails cleanly; the
        // failure reaches our caller as an empty result, so the complaints are dropped.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                        G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        for (const char* domain : {"libgsf", "libgsf:msole"}) g_log_set_handler(domain, levels, dropMessage, nullptr);
    });
}

// Owns one GObject reference.
template <typename T>
class Ref {
public:
    explicit Ref(T* object = nullptr) : object_(object) {}
    ~Ref() { reset(); }
    // Moving takes the reference and leaves the source null, so only one Ref ever unrefs a given
    // object.
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            // The old reference is released before the new one is taken; element() relies on this
            // each time it steps from a storage to its child.
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset()
    {
        if (object_ != nullptr) g_object_unref(object_);
        object_ = nullptr;
    }

private:
    T* object_;
};

bool sameName(const char* a, const std::string& b)
{
    if (a == nullptr) return false;
    std::size_t i = 0;
    // Only A..Z fold; bytes from 0x80 up must match exactly. The lengths must also match, so
    // "Name" is not "Names".
    for (; a[i] != '\0' && i < b.size(); ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return a[i] == '\0' && i == b.size();
}

std::size_t utf8Length(const std::string& s)
{
    // Counts every byte that is not a continuation byte, so a two-byte "é" counts once.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A storage's child by name (new reference), or null.
Ref<GsfInput> childByName(GsfInfile* storage, const std::string& name)
{
    // A linear scan by index lets the comparison ignore case; the first match wins.
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i)
        if (sameName(gsf_infile_name_by_index(storage, i), name))
            return Ref<GsfInput>(gsf_infile_child_by_index(storage, i));
    return Ref<GsfInput>();
}

// A stream is an element that has no child list.
bool isStorage(GsfInput* element) { return GSF_IS_INFILE(element) && gsf_infile_num_children(GSF_INFILE(element)) >= 0; }

} // namespace

bool isValidElementName(const std::string& name)
{
    // The 31-character limit is counted in characters, so a name of 31 two-byte letters passes.
    // The set of forbidden characters is built with an explicit length so that the NUL byte
    // belongs to it.
    if (name.empty() || utf8Length(name) > 31) return false;
    return name.find_first_of(std::string("/\\:!\0", 5)) == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Reader

struct StorageReader::Impl {
    // bytes is declared first so it is destroyed last, after root and input, which read from it.
    Bytes bytes;         // the file; the memory input reads it in place
    Ref<GsfInput> input; // over bytes
    Ref<GsfInfile> root;

    // The element at a path (new reference; the root itself for the empty path), or null.
    Ref<GsfInput> element(const Path& path) const
    {
        // Starts from a new reference to the root so the walk can drop references freely. Each
        // step replaces current with the child, which releases the parent, and a path that passes
        // through a stream gives null.
        Ref<GsfInput> current(GSF_INPUT(g_object_ref(root.get())));
        for (const auto& name : path) {
            if (!isStorage(current.get())) return Ref<GsfInput>();
            current = childByName(GSF_INFILE(current.get()), name);
            if (!current) return current;
        }
        return current;
    }
};

StorageReader::StorageReader() = default;
StorageReader::~StorageReader() = default;
StorageReader::StorageReader(StorageReader&&) noexcept = default;
StorageReader& StorageReader::operator=(StorageReader&&) noexcept = default;

bool StorageReader::open(const std::uint8_t* data, std::size_t size)
{
    // The reader is closed first, so any failure below leaves it closed; impl_ is set only after
    // every step has worked.
    impl_.reset();
    if (data == nullptr || size == 0) return false;
    initGsf();
    try {
        auto impl = std::make_unique<Impl>();
        impl->bytes.assign(data, data + size);
        // FALSE means the input neither takes nor frees the buffer and reads impl->bytes in place,
        // which is why the bytes are copied into Impl.
        impl->input = Ref<GsfInput>(gsf_input_memory_new(impl->bytes.data(), static_cast<gsf_off_t>(size), FALSE));
        if (!impl->input) return false;
        GError* error = nullptr;
        impl->root = Ref<GsfInfile>(gsf_infile_msole_new(impl->input.get(), &error));
        // The error text is not used; a null root is what signals failure.
        if (error != nullptr) g_error_free(error);
        if (!impl->root) return false;
        impl_ = std::move(impl);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool StorageReader::isOpen() const { return impl_ != nullptr; }

bool StorageReader::hasStorage(const Path& path) const
{
    if (!impl_) return false;
    const auto e = impl_->element(path);
    // The empty path gives the root, which is a storage, so this is true for any open file.
    return e && isStorage(e.get());
}

std::vector<std::string> StorageReader::children(const Path& path) const
{
    std::vector<std::string> names;
    if (!impl_) return names;
    const auto e = impl_->element(path);
    if (!e || !isStorage(e.get())) return names;
    GsfInfile* storage = GSF_INFILE(e.get());
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(storage, i);
        // A child for which the library gives no name appears as an empty text, so the list still
        // has one entry per child.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

std::optional<std::uint64_t> StorageReader::streamSize(const Path& path) const
{
    if (!impl_ || path.empty()) return std::nullopt;
    const auto e = impl_->element(path);
    // A storage is not a stream, and the empty path (the root) was already refused above.
    if (!e || isStorage(e.get())) return std::nullopt;
    const gsf_off_t size = gsf_input_size(e.get());
    if (size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::optional<Bytes> StorageReader::readStream(const Path& path, std::size_t maxBytes) const
{
    if (!impl_ || path.empty()) return std::nullopt;
    const auto e = impl_->element(path);
    if (!e || isStorage(e.get())) return std::nullopt;
    const gsf_off_t size = gsf_input_size(e.get());
    if (size < 0) return std::nullopt;
    // For a 100-byte stream, maxBytes 16 gives 16 and maxBytes 500 gives 100. Taking the minimum
    // in 64 bits keeps a size beyond size_t from being cut before the comparison.
    const std::size_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), maxBytes);
    try {
        Bytes out(wanted);
        // A zero-length read is skipped. Otherwise a null result means the bytes could not be
        // read, and no partial buffer is returned.
        if (wanted > 0 && gsf_input_read(e.get(), wanted, out.data()) == nullptr) return std::nullopt;
        return out;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Writer

StorageWriter::StorageWriter() = default;
StorageWriter::~StorageWriter() = default;

StorageWriter::Node* StorageWriter::findStorage(const Path& path)
{
    // Each name must lead to a storage; a stream or a missing name on the way gives null, and the
    // empty path gives the root.
    Node* node = &root_;
    for (const auto& name : path) {
        const auto it = std::find_if(node->children.begin(), node->children.end(),
                                     [&](const auto& child) { return sameName(child->name.c_str(), name); });
        if (it == node->children.end() || !(*it)->isStorage) return nullptr;
        node = it->get();
    }
    return node;
}

bool StorageWriter::add(const Path& path, bool isStorage, Bytes data)
{
    // Only the last name is checked here, since the earlier ones were checked when their storages
    // were added. The empty path would name the root, which cannot be added.
    if (path.empty() || !isValidElementName(path.back())) return false;
    Node* parent = findStorage(Path(path.begin(), path.end() - 1));
    if (parent == nullptr) return false;
    // Duplicates are refused ignoring case, matching how the reader finds names.
    for (const auto& child : parent->children)
        if (sameName(child->name.c_str(), path.back())) return false;
    try {
        // The node is built in full before it is linked in, so a bad_alloc leaves the tree as it
        // was.
        auto node = std::make_unique<Node>();
        node->name = path.back();
        node->isStorage = isStorage;
        node->data = std::move(data);
        parent->children.push_back(std::move(node));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool StorageWriter::addStorage(const Path& path) { return add(path, true, {}); }

bool StorageWriter::addStream(const Path& path, Bytes data) { return add(path, false, std::move(data)); }

namespace {

// A template so that it can take the writer's private Node type by deduction.
template <typename Node>
bool writeChildren(GsfOutfile* storage, const Node& node)
{
    for (const auto& child : node.children) {
        Ref<GsfOutput> out(gsf_outfile_new_child(storage, child->name.c_str(), child->isStorage));
        if (!out) return false;
        // Storages recurse and streams write their bytes. Either way the child is closed, even
        // after a failed write, and the first failure stops the pass.
        bool ok = child->isStorage ? writeChildren(GSF_OUTFILE(out.get()), *child)
                                   : gsf_output_write(out.get(), child->data.size(), child->data.data());
        ok = gsf_output_close(out.get()) && ok;
        if (!ok) return false;
    }
    return true;
}

} // namespace

std::optional<Bytes> StorageWriter::finish() const
{
    initGsf();
    try {
        Ref<GsfOutput> sink(gsf_output_memory_new());
        if (!sink) return std::nullopt;
        bool ok = false;
        {
            // The file is scoped so its reference is dropped before the sink's bytes are read.
            Ref<GsfOutfile> file(gsf_outfile_msole_new(sink.get()));
            if (!file) return std::nullopt;
            ok = writeChildren(file.get(), root_);
            ok = gsf_output_close(GSF_OUTPUT(file.get())) && ok;
        }
        if (!ok) return std::nullopt;
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
        const gsf_off_t size = gsf_output_size(sink.get());
        // An empty output counts as a failure.
        if (bytes == nullptr || size <= 0) return std::nullopt;
        return Bytes(bytes, bytes + size); // closing the file closed the sink too
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace platform::storage
