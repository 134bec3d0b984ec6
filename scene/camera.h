// A scene's camera as the renderer sees it: the two scale factors of its perspective projection,
// computed by the camera every frame.
#pragma once

class camera_c {
public:
    float scale_x = 0.0f;
    float scale_y = 0.0f;
};
