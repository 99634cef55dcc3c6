// Reads a disc image as a reader of the disc would (libisofs's reading of ISO 9660 with Rock Ridge
// names), for tests that check what a write put on a disc.
#pragma once

#include <libisofs.h>

#include <filesystem>
#include <map>
#include <string>

namespace disc_test {

// What a disc image holds, read with libisofs as a reader of the disc would: each file's path
// (Rock Ridge names) and bytes, and the volume name.
struct ImageContents {
    bool read = false;
    std::string volumeId;
    std::map<std::string, std::string> files;
};

inline void ReadTree(IsoDir* dir, const std::string& prefix, ImageContents& out) {
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) != 1)
        return;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) {
        const std::string path = prefix + iso_node_get_name(node);
        if (ISO_NODE_IS_DIR(node)) {
            ReadTree(reinterpret_cast<IsoDir*>(node), path + "/", out);
        } else if (ISO_NODE_IS_FILE(node)) {
            IsoStream* stream = iso_file_get_stream(reinterpret_cast<IsoFile*>(node));
            std::string bytes;
            if (iso_stream_open(stream) >= 0) {
                char buffer[4096];
                for (int n; (n = iso_stream_read(stream, buffer, sizeof buffer)) > 0;)
                    bytes.append(buffer, static_cast<size_t>(n));
                iso_stream_close(stream);
            }
            out.files[path] = bytes;
        }
    }
    iso_dir_iter_free(iter);
}

inline ImageContents ReadImage(const std::filesystem::path& file) {
    ImageContents out;
    iso_init();
    IsoDataSource* source = nullptr;
    IsoReadOpts* opts = nullptr;
    IsoImage* image = nullptr;
    IsoReadImageFeatures* features = nullptr;
    if (iso_data_source_new_from_file(file.c_str(), &source) >= 0 && iso_read_opts_new(&opts, 0) >= 0 &&
        iso_image_new("read", &image) >= 0 && iso_image_import(image, source, opts, &features) >= 0) {
        out.read = true;
        if (const char* id = iso_image_get_volume_id(image))
            out.volumeId = id;
        ReadTree(iso_image_get_root(image), "", out);
    }
    if (features)
        iso_read_image_features_destroy(features);
    if (image)
        iso_image_unref(image);
    if (opts)
        iso_read_opts_free(opts);
    if (source)
        iso_data_source_unref(source);
    return out;
}

} // namespace disc_test
