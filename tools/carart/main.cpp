// pitlane-carart: writes the car pictures of the catalogue (car_NN.svg and car_NN_fade.svg, named by
// the records' icon ids) into the sprites folder. Run it after changing assets/cars.json.

#include "CarArt.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace pitlane;

// CLI11_PARSE returns from here on --help or a bad option, so nothing below runs in those cases.
int main(int argc, char** argv) {
    CLI::App cli{"Draws the car pictures of the car catalogue as SVG files."};
    std::string catalogue = "assets/cars.json", out = "assets/sprites";
    cli.add_option("--cars", catalogue, "the car catalogue")->check(CLI::ExistingFile);
    cli.add_option("--out", out, "the sprites folder");
    CLI11_PARSE(cli, argc, argv);

    const garage::CarCatalogue cars = garage::CarCatalogue::Load(catalogue);
    // A single reported error stops the run before the output folder is touched, even if some cars
    // did load. A catalogue without cars also fails instead of reporting zero pictures.
    if (!cars.errors.empty() || cars.cars.empty()) {
        std::cerr << "pitlane-carart: the catalogue cannot be used\n";
        return 1;
    }
    std::filesystem::create_directories(out);
    for (const garage::CarTemplateData& car : cars.cars) {
        for (bool faded : {false, true}) {
            const std::string id = faded ? car.iconFade : car.icon;
            // Binary mode keeps line endings the same on each platform, and opening replaces an
            // earlier picture of that name.
            std::ofstream file(std::filesystem::path(out) / (id + ".svg"), std::ios::binary);
            file << tools::CarSvg(car, faded);
            // A failed open leaves the stream in a failed state, so this one test covers opening
            // as well. Pictures already written stay on disk.
            if (!file) {
                std::cerr << "pitlane-carart: cannot write " << id << ".svg\n";
                return 1;
            }
        }
    }
    std::cout << "wrote " << cars.cars.size() * 2 << " car pictures to " << out << "\n";
    return 0;
}
