#pragma once

// What the tag editor tells its form.
class TagsViewDelegate
{
public:
    virtual ~TagsViewDelegate() = default;

    // The tag editor has grown or shrunk by one row of tags (36 points); the form makes room.
    virtual void tagsViewDidChangeFrame() {}
};
