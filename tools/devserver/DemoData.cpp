/*
 * Supplies the catalogue that a new data folder starts with, as one JSON literal parsed into an
 * object. Store::open asks for it only when data.json does not exist, puts the chosen user name
 * and a password hash into the first account, and writes the result out as that file. From then on
 * the file is what counts, so an edit here reaches only folders that have no data.json yet. The
 * keys under "tables" are the section names that Store::listRows and Store::hasRow look up.
 */
#include "DemoData.h"

#include <QJsonDocument>

// Rows refer to each other by number, and nothing here checks the links, so ids and references
// must be changed together. An attribute's media_type_id names a media_type row, and a folder's
// project_id names a project. A folder's parent is the id of another folder of the same project,
// or null at the top: "Reel 3" (211) lies in "Rough cut" (209), which lies in "Edits" (208), whose
// parent is null. sort_order starts again at 1 in each group of siblings, so it orders folders
// only within one parent. The quota mixes units: total is in GiB, used in KiB.
QJsonObject demoData()
{
    // Written as JSON so that it reads like the data file it becomes.
    static const char json[] = R"json({
  "accounts": [
    {
      "id": 7,
      "username": "demo",
      "name": "Demo Editor",
      "email": "demo@pavlex.example",
      "permissions": [
        { "table": "projects", "access": true },
        { "table": "media", "access": true },
        { "table": "users", "access": false }
      ],
      "quota": { "total": 25, "used": 3250000 }
    }
  ],
  "tagging_option": { "status": "success", "managed_tags": "true" },
  "tables": {
    "media_type": [
      { "id": 1, "name": "News", "status": "active" },
      { "id": 2, "name": "Commercials", "status": "active" },
      { "id": 3, "name": "Documentaries", "status": "active" },
      { "id": 4, "name": "Sports", "status": "active" },
      { "id": 5, "name": "Archive", "status": "archived" }
    ],
    "media_attribute_type": [
      { "id": 10, "media_type_id": 1, "attribute_name": "Reporter", "status": "active", "sort_order": 1 },
      { "id": 11, "media_type_id": 1, "attribute_name": "Camera", "status": "active", "sort_order": 2 },
      { "id": 12, "media_type_id": 1, "attribute_name": "Editor", "status": "active", "sort_order": 3 },
      { "id": 20, "media_type_id": 2, "attribute_name": "Client", "status": "active", "sort_order": 1 },
      { "id": 21, "media_type_id": 2, "attribute_name": "Agency", "status": "active", "sort_order": 2 },
      { "id": 22, "media_type_id": 2, "attribute_name": "Director", "status": "active", "sort_order": 3 },
      { "id": 23, "media_type_id": 2, "attribute_name": "Producer", "status": "active", "sort_order": 4 },
      { "id": 30, "media_type_id": 3, "attribute_name": "Director", "status": "active", "sort_order": 1 },
      { "id": 31, "media_type_id": 3, "attribute_name": "Producer", "status": "active", "sort_order": 2 },
      { "id": 32, "media_type_id": 3, "attribute_name": "Narrator", "status": "active", "sort_order": 3 },
      { "id": 33, "media_type_id": 3, "attribute_name": "Music", "status": "active", "sort_order": 4 },
      { "id": 40, "media_type_id": 4, "attribute_name": "Event", "status": "active", "sort_order": 1 },
      { "id": 41, "media_type_id": 4, "attribute_name": "Commentator", "status": "active", "sort_order": 2 },
      { "id": 50, "media_type_id": 5, "attribute_name": "Source", "status": "active", "sort_order": 1 },
      { "id": 51, "media_type_id": 5, "attribute_name": "Year", "status": "active", "sort_order": 2 }
    ],
    "media_tags": [
      { "id": 100, "category_id": 1, "tag": "breaking" },
      { "id": 101, "category_id": 1, "tag": "interview" },
      { "id": 102, "category_id": 1, "tag": "politics" },
      { "id": 103, "category_id": 1, "tag": "weather" },
      { "id": 104, "category_id": 1, "tag": "local" },
      { "id": 110, "category_id": 2, "tag": "30 seconds" },
      { "id": 111, "category_id": 2, "tag": "60 seconds" },
      { "id": 112, "category_id": 2, "tag": "automotive" },
      { "id": 113, "category_id": 2, "tag": "retail" },
      { "id": 114, "category_id": 2, "tag": "cut-down" },
      { "id": 120, "category_id": 3, "tag": "wildlife" },
      { "id": 121, "category_id": 3, "tag": "history" },
      { "id": 122, "category_id": 3, "tag": "b-roll" },
      { "id": 123, "category_id": 3, "tag": "aerial" },
      { "id": 130, "category_id": 4, "tag": "football" },
      { "id": 131, "category_id": 4, "tag": "highlights" },
      { "id": 132, "category_id": 4, "tag": "sailing" },
      { "id": 140, "category_id": 5, "tag": "film scan" },
      { "id": 141, "category_id": 5, "tag": "tape" }
    ],
    "project": [
      { "id": 12, "project_name": "Harbour Lights (feature)" },
      { "id": 14, "project_name": "Spring Campaign" },
      { "id": 15, "project_name": "Northern Rivers, series 2" },
      { "id": 18, "project_name": "All-hands meeting" }
    ],
    "project_category": [
      { "id": 201, "project_id": 12, "name": "Footage", "parent": null, "sort_order": 1 },
      { "id": 202, "project_id": 12, "name": "Day 1", "parent": 201, "sort_order": 1 },
      { "id": 203, "project_id": 12, "name": "Day 2", "parent": 201, "sort_order": 2 },
      { "id": 204, "project_id": 12, "name": "Drone", "parent": 201, "sort_order": 3 },
      { "id": 205, "project_id": 12, "name": "Sound", "parent": null, "sort_order": 2 },
      { "id": 206, "project_id": 12, "name": "Dialogue", "parent": 205, "sort_order": 1 },
      { "id": 207, "project_id": 12, "name": "Music", "parent": 205, "sort_order": 2 },
      { "id": 208, "project_id": 12, "name": "Edits", "parent": null, "sort_order": 3 },
      { "id": 209, "project_id": 12, "name": "Rough cut", "parent": 208, "sort_order": 1 },
      { "id": 210, "project_id": 12, "name": "Fine cut", "parent": 208, "sort_order": 2 },
      { "id": 211, "project_id": 12, "name": "Reel 3", "parent": 209, "sort_order": 1 },
      { "id": 220, "project_id": 14, "name": "Storyboards", "parent": null, "sort_order": 1 },
      { "id": 221, "project_id": 14, "name": "Shoot", "parent": null, "sort_order": 2 },
      { "id": 222, "project_id": 14, "name": "Deliverables", "parent": null, "sort_order": 3 },
      { "id": 223, "project_id": 14, "name": "Broadcast", "parent": 222, "sort_order": 1 },
      { "id": 224, "project_id": 14, "name": "Social", "parent": 222, "sort_order": 2 },
      { "id": 230, "project_id": 15, "name": "Episode 1", "parent": null, "sort_order": 1 },
      { "id": 231, "project_id": 15, "name": "Episode 2", "parent": null, "sort_order": 2 },
      { "id": 232, "project_id": 15, "name": "Interviews", "parent": 230, "sort_order": 1 },
      { "id": 233, "project_id": 15, "name": "Interviews", "parent": 231, "sort_order": 1 }
    ]
  }
})json";
    // The literal is parsed on each call and no parse error is asked for. A syntax mistake in the
    // text therefore compiles, and shows only at run time as an empty object. Store::open relies
    // on "accounts" having an entry at index 0, so that entry must stay. It carries neither
    // password_hash nor password on purpose of the caller: until a hash is inserted,
    // Store::checkPassword rejects every password for it.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
