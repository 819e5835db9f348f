// Reads a component's fields from its template node. Values are read at once; references to other
// nodes (paths relative to the template's root, "A/B" for B under A, "" for the root itself) are
// resolved after the whole tree has been built. A reference that does not resolve, or resolves to
// an object without the wanted component, is logged and left empty.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace mirabelto {

struct Color;
struct Vec2;
struct Vec3;

// Shared by all components of one template instance while it is being built.
struct NodeContext {
    std::string source;  // asset path, for messages
    std::function<GameObject*(const std::string&)> resolve;
    std::vector<std::function<void()>> deferred;  // reference resolutions
};

class FieldReader {
  public:
    FieldReader(const nlohmann::json& fields_, NodeContext& context_, std::string where_);

    bool Has(const char* key_) const;
    // Each returns false (leaving the value alone) when the key is absent; a value of the wrong
    // type is logged and also leaves the value alone.
    bool Read(const char* key_, float& out_);
    bool Read(const char* key_, int& out_);
    bool Read(const char* key_, bool& out_);
    bool Read(const char* key_, std::string& out_);
    bool Read(const char* key_, Vec2& out_);
    bool Read(const char* key_, Vec3& out_);
    bool Read(const char* key_, Color& out_);
    bool Read(const char* key_, std::vector<std::string>& out_);
    bool Read(const char* key_, std::vector<Vec2>& out_);  // [[x, y], ...]
    // The raw JSON of a field (nullptr when absent), marked as read.
    const nlohmann::json* Raw(const char* key_);

    template <class T>
    void Reference(const char* key_, Ref<T>& out_) {
        std::string path;
        if (!Read(key_, path)) return;
        Ref<T>* target = &out_;
        m_context.deferred.push_back([this_ctx = &m_context, target, path, where = m_where + "." + key_] {
            *target = FieldReader::resolveAs<T>(*this_ctx, path, where);
        });
    }
    template <class T>
    void ReferenceList(const char* key_, std::vector<Ref<T>>& out_) {
        std::vector<std::string> paths;
        if (!Read(key_, paths)) return;
        out_.assign(paths.size(), Ref<T>());
        auto* target = &out_;
        m_context.deferred.push_back([this_ctx = &m_context, target, paths, where = m_where + "." + key_] {
            for (std::size_t i = 0; i < paths.size() && i < target->size(); ++i)
                (*target)[i] = FieldReader::resolveAs<T>(*this_ctx, paths[i], where);
        });
    }

    // Keys of the node that no Read/Reference asked for.
    std::vector<std::string> UnreadKeys() const;
    void Error(const std::string& message_) const;

  private:
    template <class T>
    static Ref<T> resolveAs(NodeContext& context_, const std::string& path_, const std::string& where_) {
        GameObject* obj = context_.resolve ? context_.resolve(path_) : nullptr;
        if (!obj) {
            reportUnresolved(context_, path_, where_, "no such node");
            return {};
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            return Ref<T>(obj);
        } else {
            T* c = obj->GetComponent<T>();
            if (!c) reportUnresolved(context_, path_, where_, "the node lacks the referenced component");
            return Ref<T>(c);
        }
    }
    static void reportUnresolved(NodeContext& context_, const std::string& path_, const std::string& where_,
                                 const char* why_);
    const nlohmann::json* find(const char* key_);

    const nlohmann::json& m_fields;
    NodeContext& m_context;
    std::string m_where;
    std::set<std::string> m_read;
};

}  // namespace mirabelto
