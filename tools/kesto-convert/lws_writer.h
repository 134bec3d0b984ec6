// The text of a LightWave scene of version 1, as the engine's scene reader takes it: objects and null
// objects in order (parents are numbered among them from 1), lights, one camera, each with its
// motion keys.
#pragma once

#include <array>
#include <string>
#include <vector>

struct lws_key_s {
    int frame = 0;
    // x, y, z, heading, pitch, bank (degrees), scale x, y, z
    std::array<double, 9> values{0, 0, 0, 0, 0, 0, 1, 1, 1};
};

// One key holds still; more keys are joined by straight lines and held past the last.
using lws_motion_t = std::vector<lws_key_s>;

struct lws_object_s {
    std::string name;  // the object file's name for an object, the null's name otherwise
    bool null = false;
    int parent = 0;  // number of the parent among the objects, from 1; 0 for none
    lws_motion_t motion;
};

struct lws_light_s {
    enum type_e { distant = 0, point = 1, spot = 2 };
    std::string name;
    type_e type = point;
    std::array<int, 3> color{255, 255, 255};
    double intensity = 1.0;
    double cone_angle = 0.0;  // degrees, spots only
    double edge_angle = 0.0;
    int parent = 0;
    lws_motion_t motion;
};

struct lws_camera_s {
    double zoom = 3.2;
    int parent = 0;
    lws_motion_t motion;
};

struct lws_scene_s {
    int first_frame = 0;
    int last_frame = 0;
    int frames_per_second = 30;
    double ambient_intensity = 0.25;
    std::vector<lws_object_s> objects;
    std::vector<lws_light_s> lights;
    lws_camera_s camera;
};

std::string write_lws(const lws_scene_s& scene);
