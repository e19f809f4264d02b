#pragma once

// A grade entry whose values come in every wrong type a downloaded table
// could carry. Kept in a header: moc stops reading a source at a raw
// string literal over several lines.

#include <nlohmann/json.hpp>

inline nlohmann::ordered_json wrongTypesGrade() {
    return nlohmann::ordered_json::parse(R"({
          "semana_inicio": [
            {"title": "1. Con enlace", "url": "https://youtu.be/a"},
            {"title": "2. Sin enlace"},
            {"title": "3. Enlace numérico", "url": 7},
            {"title": 5, "url": "https://youtu.be/b"},
            "no es un video"
          ],
          "semana_cierre": {"title": "no es una lista"},
          "trimesters": [
            {"trimester": 1, "campos_formativos": [
              {"name": "Lenguajes", "icon": "people", "colorHex": "0xFFE91E63", "categories": [
                {"name": ["no"], "videos": "ninguno"}, 3]},
              {"name": "Saberes", "icon": 3, "colorHex": 4283215696},
              {"name": "Ética", "icon": "science", "colorHex": "verde", "categories": null},
              []
            ]},
            {"trimester": "2do Trimestre", "campos_formativos": {"no": "lista"}},
            "no es un trimestre"
          ]
        })");
}
