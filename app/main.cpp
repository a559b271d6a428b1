#include "app/KensaApplication.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
    KensaApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
